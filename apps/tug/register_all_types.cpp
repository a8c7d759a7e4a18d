#include "app/app_types.h"
#include "apps/tug/game_app.h"
#include "apps/tug/sandbox_probe.h"
#include "audio/sound_types.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics2d.h"
#include "engine/render/register_render_types.h"
#include "engine/ui/ui.h"
#include "game/game_types.h"
#include "monetisation/monetisation_types.h"
#include "popups/framework/popup_framework.h"

namespace tug {

void RegisterAllTypes() {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterUITypes();
    RegisterAnimTypes();
    PopupSystem::RegisterPopupFrameworkTypes();
    RegisterAppTypes();
    RegisterGameTypes();
    RegisterSoundTypes();
    RegisterMonetisationTypes();
    RegisterSandboxTypes();
}

}  // namespace tug
