#pragma once
// A headless world for the monetisation start-up chain: the service dispatcher pumped each frame on
// the world's fixed-step clock, a preference store in the world's data folder, and fresh stand-ins
// of the remote configuration (its server a JSON file), the consent service, the mediation SDK and
// the ad network. Build() places the managers on one persistent object, as the loading scene does.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/trace.h"
#include "engine/os/os.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/test_world.h"
#include "monetisation/ads_manager.h"
#include "monetisation/app_open_ad_manager.h"
#include "monetisation/firebase_manager.h"
#include "monetisation/gdpr_manager.h"
#include "monetisation/google_mobile_ads_manager.h"
#include "monetisation/remote_config_control.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/clock/device_clock.h"
#include "sdk/consent/consent.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/mediation/mediation.h"
#include "sdk/remote_config/remote_config.h"

namespace tug::chaintest {

/// Runs the service callbacks at the start of every frame, as the game loop does.
class DispatcherPump final : public WorldSystem {
  public:
    void PreUpdate(World&) override { Dispatcher::Pump(); }
};

/// Every `ad` trace event while it lives.
class AdTrace {
  public:
    AdTrace() {
        Trace::SetSink([this](std::string_view kind, const nlohmann::json& fields) {
            if (kind == "ad") events.push_back(fields);
        });
    }
    ~AdTrace() { Trace::SetSink({}); }
    AdTrace(const AdTrace&) = delete;
    AdTrace& operator=(const AdTrace&) = delete;

    int Requests(const std::string& format) const {
        int n = 0;
        for (const auto& e : events) {
            if (e.value("event", "") == "request" && e.value("format", "") == format) ++n;
        }
        return n;
    }
    std::vector<nlohmann::json> events;
};

class ChainTest : public ::testing::Test {
  protected:
    ChainTest() {
        world = std::make_unique<TestWorld>();
        previousDispatcher_ =
            Dispatcher::Install(std::make_unique<MainThreadDispatcher>(&world->clock()));
        world->AddSystem<DispatcherPump>();
        prefs = std::make_unique<PreferenceStore>(
            (world->dataDir() / PreferenceStore::kFileName).string());
        PlayerPrefs::Bind(prefs.get());

        SimulatedRemoteConfig::Settings configSettings;
        configSettings.source = ServerFile();
        configSettings.wallClock = &wall;
        configSettings.throttleIntervalSeconds = 0.0;
        previousConfig_ =
            RemoteConfig::Install(std::make_unique<SimulatedRemoteConfig>(configSettings));
        config = RemoteConfig::simulated();

        SimulatedConsent::Settings consentSettings;
        consentSettings.filePath = (world->dataDir() / "consent.json").string();
        previousConsent_ = Consent::Install(std::make_unique<SimulatedConsent>(consentSettings));
        consent = Consent::simulated();
        previousMediation_ = Ads::InstallMediation(std::make_unique<SimulatedMediation>());
        previousNetwork_ = Ads::InstallNetwork(std::make_unique<SimulatedAdNetwork>());
    }

    ~ChainTest() override {
        // The managers let go of the services they hold before the services go.
        world.reset();
        Ads::InstallNetwork(std::move(previousNetwork_));
        Ads::InstallMediation(std::move(previousMediation_));
        Consent::Install(std::move(previousConsent_));
        RemoteConfig::Install(std::move(previousConfig_));
        PlayerPrefs::Bind(nullptr);
        Dispatcher::Install(std::move(previousDispatcher_));
    }

    std::string ServerFile() const { return (world->dataDir() / "server.json").string(); }
    void WriteServer(const std::string& json) const { std::ofstream(ServerFile()) << json; }

    /// The managers of the loading scene's persistent object. Without the driver nothing starts
    /// by itself; the test calls InitializeFirebase.
    void Build(bool withDriver = false) {
        GameObject* global = GameObject::Create("Global");
        remote = global->AddComponent<RemoteConfigControl>();
        appOpen = global->AddComponent<AppOpenAdManager>();
        banners = global->AddComponent<GoogleMobileAdsManager>();
        ads = global->AddComponent<AdsManager>();
        gdpr = global->AddComponent<GDPRManager>();
        remote->gDPRManager = gdpr;
        remote->OnFetchDone = [this] { ++fetchesDone; };
        if (withDriver) driver = global->AddComponent<FirebaseManager>();
    }

    /// Frames until `done` or `maxSeconds` of game time.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 30.0) {
        const double end = world->clock().Now() + maxSeconds;
        while (!done() && world->clock().Now() < end) world->StepFrames(1);
        return done();
    }
    /// InitializeFirebase and frames until its fetch completion has run.
    void InitializeAndWait() {
        const int before = fetchesDone;
        remote->InitializeFirebase();
        ASSERT_TRUE(RunUntil([&] { return fetchesDone > before; }));
    }
    /// A second fetch (after the first one initialised) and frames until it completes.
    void FetchAndWait() {
        const int before = fetchesDone;
        remote->FetchDataAsync();
        ASSERT_TRUE(RunUntil([&] { return fetchesDone > before; }));
    }

    ScopedTestOs os;
    std::unique_ptr<TestWorld> world;
    std::unique_ptr<PreferenceStore> prefs;
    ManualDeviceClock wall{DateTime::FromCivil(2024, 5, 1, 12, 0, 0)};
    SimulatedRemoteConfig* config = nullptr;
    SimulatedConsent* consent = nullptr;

    RemoteConfigControl* remote = nullptr;
    AppOpenAdManager* appOpen = nullptr;
    GoogleMobileAdsManager* banners = nullptr;
    AdsManager* ads = nullptr;
    GDPRManager* gdpr = nullptr;
    FirebaseManager* driver = nullptr;
    int fetchesDone = 0;

  private:
    std::unique_ptr<MainThreadDispatcher> previousDispatcher_;
    std::unique_ptr<RemoteConfigService> previousConfig_;
    std::unique_ptr<ConsentService> previousConsent_;
    std::unique_ptr<MediationService> previousMediation_;
    std::unique_ptr<AdNetworkService> previousNetwork_;
};

}  // namespace tug::chaintest
