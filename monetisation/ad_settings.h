#pragma once
// Build settings of the ad services: the default unit identifiers and the mediation SDK key.
// They are settings, not secrets kept in code paths: the remote configuration replaces the unit
// identifiers after a successful fetch, and a build may override each one with an environment
// variable of the same name (TUG_OPEN_AD_ID, ...).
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
/// The mediation SDK key.
std::string MediationSdkKey();

}  // namespace tug::AdSettings
