/*
 * Puts the ad managers on simulated services that a test can steer and inspect. The services are
 * installed before the managers exist, and the ones they displaced go back once the world is gone.
 * Step and StepUntil both advance through Frame, so delayed work and the world move together.
 * Callbacks and flags that the managers keep in statics are reset before and after a test, since
 * they outlive the world. The trace recorder is independent of the fixture and takes over the
 * trace sink for as long as it lives.
 */
#pragma once
// A headless world with the three ad managers, a remote configuration whose switches the test
// sets, stand-in SDKs of its own (mediation, ad network, analytics, attribution) and a
// dispatcher on the world's clock, pumped once a frame before the world's frame as the game loop
// does. Frames are 1/60 s of game and real time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/log/trace.h"
#include "engine/os/os.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/test_world.h"
#include "monetisation/ads_manager.h"
#include "monetisation/app_open_ad_manager.h"
#include "monetisation/google_mobile_ads_manager.h"
#include "monetisation/remote_config_control.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/analytics/analytics.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/mediation/mediation.h"
#include "services/analytics/analytics_manager.h"

namespace tug::adstest {

class AdsFixture : public ::testing::Test {
  protected:
    AdsFixture() {
        ResetStatics();
        auto m = std::make_unique<SimulatedMediation>();
        // The raw pointer is taken before the move, as the installed slot owns the object
        // afterwards. The other three services follow the same pattern.
        mediation = m.get();
        previousMediation = Ads::InstallMediation(std::move(m));
        auto n = std::make_unique<SimulatedAdNetwork>();
        network = n.get();
        previousNetwork = Ads::InstallNetwork(std::move(n));
        auto a = std::make_unique<RecordingAnalytics>();
        analytics = a.get();
        previousAnalytics = Analytics::Install(std::move(a));
        auto t = std::make_unique<RecordingAttribution>();
        attribution = t.get();
        previousAttribution = Attribution::Install(std::move(t));

        world = std::make_unique<TestWorld>();
        // The dispatcher is given the address of the world's clock, so the world must be made
        // first.
        previousDispatcher =
            Dispatcher::Install(std::make_unique<MainThreadDispatcher>(&world->clock()));
        prefs = std::make_unique<PreferenceStore>((world->dataDir() / "prefs.sqlite").string());
        PlayerPrefs::Bind(prefs.get());

        GameObject* services = GameObject::Create("Services");
        config = services->AddComponent<RemoteConfigControl>();
        ads = services->AddComponent<AdsManager>();
        banners = services->AddComponent<GoogleMobileAdsManager>();
        appOpen = services->AddComponent<AppOpenAdManager>();
        // On an object of its own, so a test can destroy analytics without taking the ad managers
        // along.
        GameObject::Create("Analytics")->AddComponent<AnalyticsManager>();
    }

    ~AdsFixture() override {
        // First of all, so the managers are destroyed while the simulated services are still
        // installed.
        world.reset();
        Dispatcher::Install(std::move(previousDispatcher));
        // Unbound here because the store itself is a member and dies only after this body.
        PlayerPrefs::Bind(nullptr);
        Ads::InstallMediation(std::move(previousMediation));
        Ads::InstallNetwork(std::move(previousNetwork));
        Analytics::Install(std::move(previousAnalytics));
        Attribution::Install(std::move(previousAttribution));
        ResetStatics();
    }

    // A test can leave these set: a failed interstitial display, for one, ends with ResumeFromAds
    // still true. ConfigResumeApp is the one whose resting value is true.
    static void ResetStatics() {
        AdsManager::actionFullAds = nullptr;
        AdsManager::actionRewarded = nullptr;
        AdsManager::forceAdsPosition.clear();
        AdsManager::rewardAdsPosition.clear();
        AdsManager::levelInPlay = nullptr;
        AdsManager::rewardAdsLevel.clear();
        AppOpenAdManager::actionFullAds = nullptr;
        AppOpenAdManager::ResumeFromAds = false;
        AppOpenAdManager::ConfigResumeApp = true;
    }

    /// Frames of 1/60 s until `seconds` have passed: the dispatcher pumps, then the world runs.
    void Step(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product a hair below a whole number loses
        // none: 7.1 s gives 426 frames, 0.25 s gives 15. Less than half a frame runs nothing.
        const int frames = static_cast<int>(seconds * TestWorld::kFrameRate + 0.5);
        for (int i = 0; i < frames; ++i) Frame();
    }
    void Frame() {
        Dispatcher::Pump();
        world->StepFrames(1);
    }
    /// Frames until `done` holds, at most `maxSeconds`; returns done().
    template <class F>
    bool StepUntil(F done, double maxSeconds = 30.0) {
        // The condition is tested before a frame, so one that already holds costs no time. The
        // default limit is 1800 frames, and the final call sees the effect of the last one. `done`
        // runs many times and should have no side effects.
        for (int i = 0; i < static_cast<int>(maxSeconds * TestWorld::kFrameRate); ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    /// Starts the mediation SDK and waits until its interstitial and rewarded ads are loaded.
    void StartMediationAndLoad() {
        ads->LoadAdsMAX();
        // A fatal failure here leaves this helper only; the calling test carries on.
        ASSERT_TRUE(
            StepUntil([&] { return ads->IsInterstitialReady() && ads->IsRewardedReady(); }));
    }

    /// The analytics ad events ("placement" parameters) of `eventName`, in order.
    std::vector<std::string> AdEvents(const std::string& eventName) const {
        std::vector<std::string> out;
        for (const RecordedEvent& e : analytics->events()) {
            if (e.name != eventName) continue;
            // Events without a text "placement" are passed over, so the result can be shorter than
            // the number of events with that name.
            if (const AnalyticsParameter* p = e.Find("placement"); p && p->isString()) {
                out.push_back(std::get<std::string>(p->value));
            }
        }
        return out;
    }
    int AdEventCount(const std::string& eventName, const std::string& placement) const {
        int n = 0;
        // Whole names are compared: "InterstitialAdClosedEvent" does not count
        // "InterstitialAdClosedEvent_complete_click".
        for (const std::string& p : AdEvents(eventName)) n += p == placement ? 1 : 0;
        return n;
    }

    ScopedTestOs os;
    // These four are borrowed from the installed services and must not be deleted or used after
    // the destructor has replaced those.
    SimulatedMediation* mediation = nullptr;
    SimulatedAdNetwork* network = nullptr;
    RecordingAnalytics* analytics = nullptr;
    RecordingAttribution* attribution = nullptr;
    std::unique_ptr<MediationService> previousMediation;
    std::unique_ptr<AdNetworkService> previousNetwork;
    std::unique_ptr<AnalyticsService> previousAnalytics;
    std::unique_ptr<AttributionService> previousAttribution;
    std::unique_ptr<TestWorld> world;
    std::unique_ptr<MainThreadDispatcher> previousDispatcher;
    std::unique_ptr<PreferenceStore> prefs;
    // Components owned by their game objects in the world; they are gone once `world` is reset.
    RemoteConfigControl* config = nullptr;
    AdsManager* ads = nullptr;
    GoogleMobileAdsManager* banners = nullptr;
    AppOpenAdManager* appOpen = nullptr;
};

/// Records every trace event while it lives.
class TraceRecorder {
  public:
    // The sink holds `this`, so a recorder must stay where it was built. The destructor clears the
    // sink instead of restoring an earlier one: use one recorder at a time.
    TraceRecorder() {
        Trace::SetSink([this](std::string_view kind, const nlohmann::json& fields) {
            events.emplace_back(std::string(kind), fields);
        });
    }
    ~TraceRecorder() { Trace::SetSink({}); }
    std::vector<nlohmann::json> OfKind(std::string_view kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& [k, f] : events) {
            if (k == kind) out.push_back(f);
        }
        return out;
    }
    // In order of arrival, each event kind with its fields.
    std::vector<std::pair<std::string, nlohmann::json>> events;
};

}  // namespace tug::adstest
