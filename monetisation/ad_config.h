#pragma once
// The remote switches and timings the ad managers read, taken from RemoteConfigControl::instance
// at the moment of use. Without a remote configuration component (some tests, tools) the
// component's construction defaults apply.
#include <string>

#include "monetisation/remote_config_control.h"

namespace tug::AdConfig {

inline bool BannerOn() {
    auto* c = RemoteConfigControl::instance;
    return c == nullptr || c->banner_ad_on_off;
}
inline bool CollapOn() {
    auto* c = RemoteConfigControl::instance;
    return c == nullptr || c->collap_ad_on_off;
}
inline bool InterOn() {
    auto* c = RemoteConfigControl::instance;
    return c == nullptr || c->inter_ad_on_off;
}
inline bool MrecOn() {
    auto* c = RemoteConfigControl::instance;
    return c == nullptr || c->mrec_ad_on_off;
}
/// Seconds of real time between two interstitials.
inline int InterCappingSeconds() {
    auto* c = RemoteConfigControl::instance;
    return c == nullptr ? 12 : c->inter_ad_capping_time;
}
/// Seconds of real time between two app-open ads.
inline int OpenCappingSeconds() {
    auto* c = RemoteConfigControl::instance;
    return c == nullptr ? 35 : c->open_ad_capping_time;
}
/// The banner rotation's timings when the remote configuration gives none that can be used.
inline constexpr int kRefreshBannerDefaultSeconds = 30;
inline constexpr int kCollapLifeDefaultSeconds = 8;
/// Seconds of game time the mediation banner stays before a new collapsible banner loads, as the
/// remote configuration says (it may be below one second: see GoogleMobileAdsManager).
inline int RefreshBannerSeconds() {
    auto* c = RemoteConfigControl::instance;
    return c == nullptr ? kRefreshBannerDefaultSeconds : c->time_refresh_banner;
}
/// Seconds of game time the collapsible banner stays before the mediation banner takes over, as
/// the remote configuration says (it may be below one second: see GoogleMobileAdsManager).
inline int CollapLifeSeconds() {
    auto* c = RemoteConfigControl::instance;
    return c == nullptr ? kCollapLifeDefaultSeconds : c->collap_life_time;
}
inline std::string MrecAdId() {
    auto* c = RemoteConfigControl::instance;
    return c == nullptr ? std::string() : c->mrec_ad_id;
}

}  // namespace tug::AdConfig
