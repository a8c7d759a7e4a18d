#pragma once
// The start-up chain of the monetisation services, as the three managers hand it on:
//
//   FirebaseManager        checks the service layer once a second (at most 60 checks)
//   RemoteConfigControl    loads its stored copy, registers it as defaults, fetches once;
//                          on a successful fetch hands out the ad unit identifiers
//   GDPRManager            asks for consent; when ads may be requested starts, in order,
//   StartupChain::StartAdManagers   the mediation SDK, the ad network SDK, the first app-open ad
//
// A failed fetch ends the chain: no consent request and no ad SDK start in that run.
#include <string>

namespace tug::StartupChain {

/// Starts the ad managers in their fixed order: AdsManager (mediation SDK), then
/// GoogleMobileAdsManager (ad network SDK), then AppOpenAdManager (first app-open ad). A manager
/// that is missing is skipped with one error line naming it.
void StartAdManagers();

/// Sets AdsManager's medium-rectangle unit and starts its medium rectangles (a missing manager is
/// one error line).
void HandMrecAdUnit(const std::string& unit);

}  // namespace tug::StartupChain
