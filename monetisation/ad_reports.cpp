/*
 * Turns ad happenings into analytics and attribution calls. The two revenue functions translate
 * their own SDK's paid-impression data into one common Impression, and Report sends that to
 * analytics first and to attribution second. Plain lifecycle and attribution events go straight to
 * their service without an Impression. Nothing is kept between calls, and service failures end in
 * the log so that the calling ad handler can carry on.
 */
#include "monetisation/ad_reports.h"

#include <cctype>
#include <exception>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/analytics/analytics.h"
#include "sdk/mediation/mediation.h"
#include "services/analytics/analytics_manager.h"

namespace tug::AdReports {
namespace {

// The common shape of a paid impression, whichever SDK it came from. The platform is held twice
// because the attribution dictionary may spell it differently from the analytics event; revenue is
// in whole currency units, not micro-units.
struct Impression {
    std::string platform;
    std::string dictionaryPlatform;
    std::string source;
    std::string unit;
    std::string format;
    std::string placement;
    double revenue = 0.0;
    MediationNetwork network = MediationNetwork::Custom;
};

void Report(const Impression& i) {
    // One guard around both reports: a failure is logged and the ad goes on.
    try {
        // Analytics comes first within the shared try block, so if this call throws, the
        // attribution record below is not sent for that impression.
        Analytics::service().LogEvent("ad_impression", {{"ad_platform", i.platform},
                                                        {"ad_source", i.source},
                                                        {"ad_unit_name", i.unit},
                                                        {"ad_format", i.format},
                                                        {"value", i.revenue},
                                                        {"currency", "USD"}});
        AdRevenue record;
        record.monetizationNetwork = i.source;
        record.mediationNetwork = i.network;
        record.currency = "USD";
        record.revenue = i.revenue;
        // Here the revenue travels as text, while the analytics event above and the record's own
        // revenue field carry it as a number.
        record.additionalParameters = {{"ad_platform", i.dictionaryPlatform},
                                       {"ad_source", i.source},
                                       {"ad_unit_name", i.unit},
                                       {"ad_format", i.format},
                                       {"placement", i.placement},
                                       {"value", RevenueText(i.revenue)},
                                       {"currency", "USD"}};
        Attribution::service().LogAdRevenue(record);
    } catch (const std::exception& e) {
        Log::Errorf("Ad revenue report failed: {}", e.what());
    } catch (...) {
        Log::Error("Ad revenue report failed");
    }
}

}  // namespace

// The plain format gives the shortest decimal text that reads back as the same double, with a
// point whatever the locale: 0.0025 becomes "0.0025", with no padding zeros.
std::string RevenueText(double revenue) {
    return fmt::format("{}", revenue);
}

void AdEvent(const std::string& eventName, const std::string& placement, const std::string& error) {
    // Dropped when there is no analytics manager; it catches the service's own failures.
    if (AnalyticsManager* analytics = AnalyticsManager::instance.get()) {
        analytics->LogAdsEvent(eventName, placement, error);
    }
}

void AttributionEvent(std::string_view name) {
    try {
        Attribution::service().SendEvent(name);
    } catch (const std::exception& e) {
        Log::Errorf("Attribution event {} failed: {}", name, e.what());
    }
}

void MediationRevenue(const MediationAdInfo& info) {
    Impression i;
    i.platform = kMediationPlatform;
    i.dictionaryPlatform = i.platform;
    if (!i.dictionaryPlatform.empty()) {
        // "Mediation" becomes "mediation". The cast to unsigned char is needed because tolower is
        // undefined for negative char values.
        i.dictionaryPlatform[0] =
            static_cast<char>(std::tolower(static_cast<unsigned char>(i.dictionaryPlatform[0])));
    }
    i.source = info.networkName;
    i.unit = info.adUnitIdentifier;
    i.format = info.adFormat;
    i.placement = info.placement;
    i.revenue = info.revenue;
    i.network = MediationNetwork::MediationSdk;
    Report(i);
}

void BannerViewRevenue(const AdValue& value, const ResponseInfo* response,
                       const std::string& unit) {
    Log::Infof("Banner view paid {} {}.", value.value, value.currencyCode);
    Impression i;
    // Without a response, platform and source stay empty and the impression is still reported with
    // its unit and revenue.
    if (response != nullptr) {
        i.platform = response->mediationAdapterClassName;
        if (response->loadedAdapterResponseInfo) {
            i.source = response->loadedAdapterResponseInfo->adSourceName;
        }
    }
    i.dictionaryPlatform = i.platform;
    i.unit = unit;
    i.format = "BANNER";
    // Micro-units to whole units: a value of 2500 gives 0.0025.
    i.revenue = static_cast<double>(value.value) / 1000000.0;
    i.network = MediationNetwork::AdNetworkSdk;
    Report(i);
}

}  // namespace tug::AdReports
