/*
 * Gathers the component types of the engine, game, services and SDK modules into one call. Most
 * come through a registration function that their own module supplies, and a few are named
 * directly with TUG_USE_TYPE. Two set-up calls follow the types, one for the notification content
 * files and one for the ad views, so whoever registers the types gets those as well.
 */
#include "app/app_types.h"
#include "apps/tug/game_app.h"
#include "apps/tug/sandbox_probe.h"
#include "audio/sound_types.h"
#include "effects/pooling/register_pooling_types.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics2d.h"
#include "engine/render/register_render_types.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/ui.h"
#include "engine/water/water_emitter.h"
#include "game/game_types.h"
#include "mechanics/behaviours/behaviour_types.h"
#include "mechanics/detect/detect_types.h"
#include "mechanics/drag/drag_types.h"
#include "mechanics/fitting/fitting_types.h"
#include "mechanics/stick/stick_types.h"
#include "mechanics/water/water_spawner.h"
#include "monetisation/monetisation_types.h"
#include "popups/dialogs/dialog_types.h"
#include "popups/framework/popup_framework.h"
#include "popups/rate/rate_types.h"
#include "sdk/ad_views/ad_views.h"
#include "services/analytics/analytics_manager.h"
#include "services/notifications/notification_config.h"

namespace tug {

// A type that neither a function called here nor a TUG_USE_TYPE line reaches is not linked in by
// this call, so a new module's registration function has to be added to the list.
void RegisterAllTypes() {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterUITypes();
    RegisterAnimTypes();
    PopupSystem::RegisterPopupFrameworkTypes();
    RegisterDialogTypes();
    RegisterRateTypes();
    RegisterAppTypes();
    RegisterGameTypes();
    RegisterSoundTypes();
    RegisterMonetisationTypes();
    RegisterSandboxTypes();
    RegisterPoolingTypes();
    RegisterWaterTypes();
    RegisterSkeletonTypes();
    RegisterMechanicsDragTypes();
    RegisterBehaviourTypes();
    RegisterDetectTypes();
    RegisterFittingTypes();
    RegisterStickTypes();
    RegisterWaterSpawnerTypes();
    RegisterAnalyticsTypes();
    // Services and effects that name their types here.
    TUG_USE_TYPE(NotificationManager);
    TUG_USE_TYPE(TimeFromToGoogle);
    TUG_USE_TYPE(FPSDisplay);
    TUG_USE_TYPE(RenderStatsScript);
    TUG_USE_TYPE(ModelOutline);
    // This and the ad views are set-up, not types; the validate command gets both too, since it
    // calls this function.
    NotificationConfig::UseContentFiles();
    // The stand-in SDKs' ads are drawn in the window over the game.
    Ads::InstallAdViews();
}

}  // namespace tug
