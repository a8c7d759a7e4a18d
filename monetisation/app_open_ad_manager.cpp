#include "monetisation/app_open_ad_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "monetisation/ad_settings.h"

namespace tug {

TUG_COMPONENT(AppOpenAdManager, Component)

AppOpenAdManager::AppOpenAdManager() : ID_TIER_1(AdSettings::OpenAdUnitId()) {}

void AppOpenAdManager::Awake() {
    if (instance != nullptr && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    ownsInstance_ = true;
    DontDestroyOnLoad(gameObject());
}

void AppOpenAdManager::OnDestroy() {
    if (ownsInstance_ && instance == this) instance = nullptr;
}

void AppOpenAdManager::LoadAd() {}

void AppOpenAdManager::ShowAdIfAvailable(std::function<void()> actionDone) {
    // No ad is held before the ad network has started.
    if (actionDone) actionDone();
}

}  // namespace tug
