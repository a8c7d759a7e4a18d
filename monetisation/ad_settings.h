#pragma once
// Build settings of the ad services: the default unit identifiers and the mediation SDK key.
// They live in the content file settings/ads.json, not in code: the remote configuration replaces
// the unit identifiers after a successful fetch, and each value may be overridden by the
// environment variable named in that file (TUG_OPEN_AD_ID, ...).
#include <string>

namespace tug::AdSettings {

/// The default app-open ad unit identifier of the ad network.
std::string OpenAdUnitId();
/// The default native ad unit identifier of the ad network.
std::string NativeAdUnitId();
/// The default collapsible-banner ad unit identifier of the ad network.
std::string CollapsibleBannerAdUnitId();
/// The default medium-rectangle ad unit identifier of the mediation SDK (16 hex digits).
std::string MrecAdUnitId();
/// The mediation SDK's interstitial, rewarded and banner ad unit identifiers (16 hex digits).
std::string InterstitialAdUnitId();
std::string RewardedAdUnitId();
std::string BannerAdUnitId();
/// The mediation SDK key.
std::string MediationSdkKey();

}  // namespace tug::AdSettings
