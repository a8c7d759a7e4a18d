// The rest of the analytics vocabulary: the free-form events with their exact names and
// parameters, ad events that need a placement, the banner view's revenue in micro-units, and the
// social SDK's activation with the game's time held while the SDK covers it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/world_test.h"
#include "engine/time/time.h"
#include "monetisation/ad_reports.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/analytics/analytics.h"
#include "sdk/dispatcher/dispatcher.h"
#include "services/analytics/analytics_manager.h"
#include "services/analytics/facebook_mgr.h"

namespace tug {
namespace {

// Checks what leaves the game through the analytics manager, the ad reports and the social SDK
// manager, with recorders or simulations in place of the services. The manager's tests use a
// private recorder handed over by Configure, while the banner test replaces the process-wide
// Analytics and Attribution services and puts the old ones back at the end. The social tests run
// on a test dispatcher, so SDK callbacks arrive when a test lets frames pass. Both fixtures
// restore the global time scale on the way out.
class AnalyticsVocabularyTest : public WorldTest {
  protected:
    // The store is bound before the manager is added, because the manager reads its preferences as
    // it is created.
    AnalyticsVocabularyTest() : store((world.dataDir() / "prefs.sqlite").string()) {
        PlayerPrefs::Bind(&store);
        manager = GameObject::Create("Analytics")->AddComponent<AnalyticsManager>();
        manager->Configure({.analytics = &recorded});
    }
    ~AnalyticsVocabularyTest() override {
        PlayerPrefs::Bind(nullptr);
        // The time scale is global, so a value left by one test would carry over into the next.
        Time::setTimeScale(1.0f);
    }
    /// "name p1=v1 p2=v2" for each recorded event, parameters in their order.
    static std::vector<std::string> Lines(const RecordingAnalytics& r) {
        std::vector<std::string> out;
        for (const RecordedEvent& e : r.events()) {
            std::string line = e.name;
            for (const AnalyticsParameter& p : e.parameters) {
                // std::get throws if the parameter holds something other than a string, so this
                // helper suits text parameters only; the banner test, whose value is a number,
                // reads its parameters directly.
                line += " " + p.name + "=" + std::get<std::string>(p.value);
            }
            out.push_back(line);
        }
        return out;
    }

    PreferenceStore store;
    RecordingAnalytics recorded;
    AnalyticsManager* manager = nullptr;
};

TEST_F(AnalyticsVocabularyTest, FreeFormEventsCarryTheirNamesAndParametersEveryCall) {
    manager->LogCountEvent("tutorial_done");
    manager->LogCountEvent("tutorial_done");
    // The first argument becomes the event name itself and the second its level parameter, giving
    // "classic level=7".
    manager->LogLevelCompleteEvent("classic", "7");
    manager->LogPlayModeEvent("classic");
    manager->ATTShow();
    manager->ATTSuccess();
    // An empty error is still sent as an empty parameter, whereas an empty placement in the third
    // ad call below drops the whole event.
    manager->LogAdsEvent("inter_ad", "InterstitialAdLoadedEvent", "");
    manager->LogAdsEvent("banner_ad", "banner_load_fail", "No fill");
    manager->LogAdsEvent("reward_ad", "", "ignored");  // no placement: nothing is sent
    // Nine calls give eight lines.
    EXPECT_EQ(Lines(recorded),
              (std::vector<std::string>{"tutorial_done", "tutorial_done", "classic level=7",
                                        "play_mode mode=classic", "att_show", "att_success",
                                        "inter_ad placement=InterstitialAdLoadedEvent error=",
                                        "banner_ad placement=banner_load_fail error=No fill"}));
    EXPECT_FALSE(store.HasKey("tutorial_done")) << "only the level events are kept once";
}

TEST_F(AnalyticsVocabularyTest, ARefusedEventIsLoggedAndNeverReachesTheCaller) {
    // The recorder refuses the next event, and the manager has to turn that into an error line
    // instead of letting it reach game code.
    recorded.FailNext(1);
    LogCapture log;
    EXPECT_NO_THROW(manager->LogPlayModeEvent("classic"));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().level, LogLevel::Error);
}

TEST_F(AnalyticsVocabularyTest, ABannerViewsMicroUnitsBecomeCurrencyUnitsInUSD) {
    // Install returns the service it replaces; it is kept here so that the end of the test can put
    // it back.
    auto previousAnalytics = Analytics::Install(std::make_unique<RecordingAnalytics>());
    auto previousAttribution = Attribution::Install(std::make_unique<RecordingAttribution>());
    ResponseInfo response;
    response.mediationAdapterClassName = "SimAdapter";
    // The adapter info needs a value before its fields can be set through the arrow.
    response.loadedAdapterResponseInfo = AdapterResponseInfo{};
    response.loadedAdapterResponseInfo->adSourceName = "Sim Network";
    AdValue paid;
    // Micro-units: 12500 / 1,000,000 = 0.0125, the figure expected in both reports below.
    paid.value = 12500;
    // Set to something other than USD to show that both reports say USD; the amount is only
    // scaled, not exchanged, and EUR appears in the log line.
    paid.currencyCode = "EUR";
    LogCapture log;
    AdReports::BannerViewRevenue(paid, &response, "banner-unit");

    ASSERT_NE(Analytics::recording(), nullptr);
    const RecordedEvent& e = Analytics::recording()->events().back();
    EXPECT_EQ(e.name, "ad_impression");
    // The event has six parameters, while the attribution dictionary below has seven, since it
    // adds an empty placement and carries the value as text.
    ASSERT_EQ(e.parameters.size(), 6u);
    EXPECT_EQ(e.parameters[0], (AnalyticsParameter{"ad_platform", "SimAdapter"}));
    EXPECT_EQ(e.parameters[1], (AnalyticsParameter{"ad_source", "Sim Network"}));
    EXPECT_EQ(e.parameters[3], (AnalyticsParameter{"ad_format", "BANNER"}));
    EXPECT_EQ(e.parameters[4].value, AnalyticsParameter::Value(0.0125));
    EXPECT_EQ(e.parameters[5], (AnalyticsParameter{"currency", "USD"}));
    const AdRevenue& r = Attribution::recording()->revenues().back();
    EXPECT_DOUBLE_EQ(r.revenue, 0.0125);
    EXPECT_EQ(r.currency, "USD");
    const std::vector<std::pair<std::string, std::string>> dictionary = {
        {"ad_platform", "SimAdapter"},
        {"ad_source", "Sim Network"},
        {"ad_unit_name", "banner-unit"},
        {"ad_format", "BANNER"},
        {"placement", ""},
        {"value", "0.0125"},
        {"currency", "USD"}};
    EXPECT_EQ(r.additionalParameters, dictionary);
    bool said = false;
    for (const LogLine& line : log.lines()) said |= line.text == "Banner view paid 12500 EUR.";
    EXPECT_TRUE(said);

    // The references e and r point into the recorders being replaced here, so they must not be
    // read past this point.
    Analytics::Install(std::move(previousAnalytics));
    Attribution::Install(std::move(previousAttribution));
}

// ---- the social SDK ----

class FacebookMgrTest : public WorldTest {
  protected:
    FacebookMgrTest() {
        auto social = std::make_unique<SimulatedSocial>();
        // The raw pointer is taken before ownership moves to Social; it is valid until the
        // destructor installs the previous service.
        sdk = social.get();
        previous = Social::Install(std::move(social));
    }
    ~FacebookMgrTest() override {
        Social::Install(std::move(previous));
        Time::setTimeScale(1.0f);
    }
    /// Runs the service callbacks due within `seconds`.
    void Wait(double seconds) {
        // The deadline is on the dispatcher's own clock, the one that RunUntil advances, not on
        // real time.
        const double until = frames.now() + seconds;
        frames.RunUntil([&] { return frames.now() >= until; });
    }
    // As a member it is built before the constructor body installs the service and destroyed after
    // the destructor body removes it, so the simulated SDK has a dispatcher for its whole life.
    ScopedTestDispatcher frames;
    SimulatedSocial* sdk = nullptr;
    std::unique_ptr<SocialService> previous;
};

TEST_F(FacebookMgrTest, StartsTheSdkAndActivatesTheAppWhenItIsReady) {
    GameObject::Create("Facebook")->AddComponent<FacebookMgr>();
    EXPECT_EQ(sdk->initCalls(), 1);
    // Initialisation starts as the component is added, but activation waits for the ready
    // callback, which arrives during Wait.
    EXPECT_EQ(sdk->activations(), 0);
    Wait(1.0);
    EXPECT_EQ(sdk->activations(), 1);
    // A second manager finds the SDK ready and activates at once.
    GameObject::Create("Facebook 2")->AddComponent<FacebookMgr>();
    // The init count stays at 1: the second manager skips initialisation, and no Wait is needed
    // before its activation.
    EXPECT_EQ(sdk->initCalls(), 1);
    EXPECT_EQ(sdk->activations(), 2);
}

TEST_F(FacebookMgrTest, AFailedStartIsLoggedAndActivatesNothing) {
    // Must come before the component is added, since that is when the SDK's start is requested.
    sdk->FailNextInit();
    LogCapture log;
    GameObject::Create("Facebook")->AddComponent<FacebookMgr>();
    Wait(1.0);
    EXPECT_EQ(sdk->activations(), 0);
    bool said = false;
    for (const LogLine& line : log.lines()) said |= line.text == FacebookMgr::kInitFailed;
    EXPECT_TRUE(said);
}

TEST_F(FacebookMgrTest, GameTimeStandsStillWhileTheSdkCoversTheGame) {
    GameObject::Create("Facebook")->AddComponent<FacebookMgr>();
    Wait(1.0);
    sdk->SetGameShown(false);
    // The scale is read after a dispatcher frame, which gives the SDK's shown or hidden notice
    // time to reach the manager.
    frames.Frame();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    sdk->SetGameShown(true);
    frames.Frame();
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace tug
