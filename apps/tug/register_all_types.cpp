#include "app/app_types.h"
#include "apps/tug/game_app.h"
#include "apps/tug/sandbox_probe.h"
#include "audio/sound_types.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics2d.h"
#include "engine/render/register_render_types.h"
#include "engine/ui/ui.h"
#include "game/game_types.h"
#include "monetisation/monetisation_types.h"

namespace tug {

void RegisterAllTypes() {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterUITypes();
    RegisterAppTypes();
    RegisterGameTypes();
    RegisterSoundTypes();
    RegisterMonetisationTypes();
    RegisterSandboxTypes();
}

}  // namespace tug
