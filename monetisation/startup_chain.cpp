/*
 * Looks up each ad manager through its static instance at the moment of the call and keeps no
 * state of its own. The three lookups in StartAdManagers do not depend on one another, so a
 * missing manager costs its own error line and the later ones are still started.
 */
#include "monetisation/startup_chain.h"

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "monetisation/ads_manager.h"
#include "monetisation/app_open_ad_manager.h"
#include "monetisation/google_mobile_ads_manager.h"

namespace tug::StartupChain {

void StartAdManagers() {
    if (AdsManager* ads = AdsManager::instance) {
        Trace::Emit("ads_start", {{"step", "mediation"}});
        ads->LoadAdsMAX();
    } else {
        Log::Error("StartupChain: no AdsManager, the mediation SDK is not started");
    }
    if (GoogleMobileAdsManager* banners = GoogleMobileAdsManager::instance) {
        Trace::Emit("ads_start", {{"step", "ad_network"}});
        banners->LoadAdMob();
    } else {
        Log::Error("StartupChain: no GoogleMobileAdsManager, the ad network SDK is not started");
    }
    if (AppOpenAdManager* appOpen = AppOpenAdManager::instance) {
        Trace::Emit("ads_start", {{"step", "app_open"}});
        appOpen->LoadAd();
    } else {
        Log::Error("StartupChain: no AppOpenAdManager, no app-open ad is loaded");
    }
}

void HandMrecAdUnit(const std::string& unit) {
    AdsManager* ads = AdsManager::instance;
    if (ads == nullptr) {
        Log::Errorf("StartupChain: no AdsManager for the medium-rectangle unit '{}'", unit);
        return;
    }
    // The unit is stored before InitializeMRecAds runs, so whatever that call reads from the field
    // is already the new value.
    ads->MrecAdUnitId = unit;
    ads->InitializeMRecAds();
}

}  // namespace tug::StartupChain
