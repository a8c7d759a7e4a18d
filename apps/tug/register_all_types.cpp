#include "app/app_types.h"
#include "audio/sound_types.h"
#include "apps/tug/game_app.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics2d.h"
#include "engine/render/register_render_types.h"
#include "game/game_types.h"
#include "monetisation/monetisation_types.h"

namespace tug {

void RegisterAllTypes() {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterAppTypes();
    RegisterGameTypes();
    RegisterSoundTypes();
    RegisterMonetisationTypes();
}

}  // namespace tug
