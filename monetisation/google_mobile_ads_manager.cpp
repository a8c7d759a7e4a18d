#include "monetisation/google_mobile_ads_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/trace.h"
#include "monetisation/ad_settings.h"
#include "monetisation/remote_config_control.h"

namespace tug {

TUG_COMPONENT(GoogleMobileAdsManager, Component)

void GoogleMobileAdsManager::Reflect(TypeBuilder<GoogleMobileAdsManager>& t) {
    t.field("isDebug", &GoogleMobileAdsManager::isDebug);
}

GoogleMobileAdsManager::GoogleMobileAdsManager()
    : BannerAdUnitId(AdSettings::CollapsibleBannerAdUnitId()) {}

void GoogleMobileAdsManager::Awake() {
    if (instance != nullptr && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    ownsInstance_ = true;
    DontDestroyOnLoad(gameObject());
}

void GoogleMobileAdsManager::OnDestroy() {
    if (ownsInstance_ && instance == this) instance = nullptr;
}

void GoogleMobileAdsManager::LoadBannerAds() {
    RemoteConfigControl* config = RemoteConfigControl::instance;
    if (config != nullptr && !config->banner_ad_on_off) return;
    // The request is recorded; with no ad network started there is nothing to show.
    Trace::Emit("ad", {{"event", "request"}, {"format", "banner"}, {"placement", "bottom"}});
}

}  // namespace tug
