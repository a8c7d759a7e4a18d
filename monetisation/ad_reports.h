#pragma once
// What the ad managers report about ads: lifecycle events to the analytics manager, bare
// attribution events, and paid impressions as revenue (an analytics "ad_impression" event, then
// an attribution ad-revenue record). No report ever throws or changes the ad flow: a failing
// service is logged at error level and the ad goes on.
#include <string>
#include <string_view>

namespace tug {

struct MediationAdInfo;
struct AdValue;
struct ResponseInfo;

namespace AdReports {

/// The mediation platform's name as the "ad_platform" parameter; the attribution dictionary
/// carries it with a lower-case first letter.
inline constexpr const char* kMediationPlatform = "Mediation";

/// The ad event (`eventName` "inter_ad", "reward_ad" or "banner_ad", the sub-event as
/// `placement`), sent through the analytics manager; dropped when there is none.
void AdEvent(const std::string& eventName, const std::string& placement,
             const std::string& error = {});
/// A bare attribution in-app event ("af_inters_call_show"...).
void AttributionEvent(std::string_view name);
/// A paid impression of the mediation SDK (any of its four formats).
void MediationRevenue(const MediationAdInfo& info);
/// A paid impression of the ad network's banner view: `value` in micro-units.
void BannerViewRevenue(const AdValue& value, const ResponseInfo* response, const std::string& unit);
/// The revenue as the attribution dictionary writes it ("0.0025").
std::string RevenueText(double revenue);

}  // namespace AdReports
}  // namespace tug
