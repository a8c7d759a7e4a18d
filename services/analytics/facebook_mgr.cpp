/*
 * Brings up the social SDK on creation and reports the app activation once it is initialised,
 * either directly or from the start callback.
 */
#include "services/analytics/facebook_mgr.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/time/time.h"
#include "sdk/analytics/analytics.h"

namespace tug {

TUG_COMPONENT(FacebookMgr, Component)

void FacebookMgr::Reflect(TypeBuilder<FacebookMgr>&) {}

void FacebookMgr::Awake() {
    DontDestroyOnLoad(gameObject());
    SocialService& social = Social::service();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        // Both callbacks are static, so they need no live component when the SDK calls them.
        social.Init(&FacebookMgr::InitCallback, &FacebookMgr::OnHideUnity);
    }
}

void FacebookMgr::InitCallback() {
    SocialService& social = Social::service();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        Log::Error(kInitFailed);
    }
}

void FacebookMgr::OnHideUnity(bool isGameShown) {
    Time::setTimeScale(isGameShown ? 1.0f : 0.0f);
}

}  // namespace tug
