// The bottom banner's rotation between the ad network's collapsible banner and the mediation
// banner, its switches, the medium rectangle stopping it, and the banner view's revenue.
#include <algorithm>

#include "engine/log/log.h"
#include "engine/time/time.h"
#include "tests/ads/ads_fixture.h"

namespace tug::adstest {
namespace {

// Starts each test with the mediation SDK ready and no rotation running, so a test's first
// LoadBannerAds call is time zero for its countdowns.
class BannerRotationTest : public AdsFixture {
  protected:
    BannerRotationTest() {
        ads->LoadAdsMAX();
        Step(2.0);  // the SDK is up and its banner made (not shown)
    }
    // Looks the view up afresh on each call and may return null, so callers that dereference it
    // need to know the view exists.
    const SimulatedMediation::AdViewState* MediationBanner() const {
        return mediation->adView(MediationFormat::Banner, ads->BannerAdUnitId);
    }
    // False covers both a banner that was never made and one that is hidden.
    bool MediationBannerVisible() const {
        const auto* b = MediationBanner();
        return b != nullptr && b->visible;
    }
    /// The ad-network banner view alive now, or nullopt (there is never more than one).
    std::optional<SimulatedAdNetwork::BannerState> Collapsible() const {
        auto views = network->banners();
        // Each use of this helper also checks the one-view rule. A breach fails the test but lets
        // it carry on with the first view.
        EXPECT_LE(views.size(), 1u);
        if (views.empty()) return std::nullopt;
        return views.front();
    }
};

// The steps stop just before and just after each deadline: 7.9 and 8.1 s around the first switch,
// then about 37.8 and 38.2 s around the return, which comes 30 s after the switch.
TEST_F(BannerRotationTest, CollapsibleThenMediationThenCollapsibleAgain) {
    LogCapture log;
    banners->LoadBannerAds();
    auto collapsible = Collapsible();
    ASSERT_TRUE(collapsible);
    EXPECT_EQ(collapsible->collapsible, "bottom");
    EXPECT_EQ(collapsible->unit, banners->BannerAdUnitId);
    EXPECT_EQ(collapsible->position, AdPosition::Bottom);
    EXPECT_EQ(collapsible->size, network->AnchoredAdaptiveBannerSize(AdSize::kFullWidth));
    EXPECT_TRUE(collapsible->visible);
    // The countdown starts with the request itself; no time has passed for the banner to finish
    // loading.
    EXPECT_TRUE(banners->changeCountdownRunning());
    EXPECT_FALSE(MediationBannerVisible());

    Step(7.9);
    EXPECT_TRUE(Collapsible());
    Step(0.2);  // 8 s: the mediation banner takes over
    EXPECT_FALSE(Collapsible()) << "the collapsible banner is destroyed";
    EXPECT_TRUE(MediationBannerVisible());
    EXPECT_TRUE(banners->reloadCountdownRunning());
    EXPECT_FALSE(banners->changeCountdownRunning());

    Step(29.7);
    EXPECT_FALSE(Collapsible());
    Step(0.4);  // 30 s later a fresh collapsible banner
    ASSERT_TRUE(Collapsible());
    // Ordinary progress lines are logged at Error level here, so this counts the two views made
    // and not failures.
    EXPECT_EQ(log.Count(LogLevel::Error, "======================= CREATE COLLAP"), 2);
    EXPECT_FALSE(MediationBannerVisible());
}

// The second load at 5 s moves the switch from 8 s to 13 s. The checks fall at 12.9 and 13.1 s, so
// a first countdown left running would already have removed the banner by the earlier one.
TEST_F(BannerRotationTest, ASecondLoadWithinEightSecondsRestartsTheChangeCountdown) {
    LogCapture log;
    banners->LoadBannerAds();
    Step(5.0);
    banners->LoadBannerAds();
    ASSERT_TRUE(Collapsible());
    EXPECT_EQ(log.Count(LogLevel::Error, "======================= DESTROY DONE"), 1)
        << "the first banner was destroyed";
    EXPECT_EQ(network->bannerViews(), 1);
    Step(7.9);
    EXPECT_TRUE(Collapsible()) << "eight seconds from the second load, not the first";
    EXPECT_FALSE(MediationBannerVisible());
    Step(0.2);
    EXPECT_FALSE(Collapsible());
    EXPECT_TRUE(MediationBannerVisible());
}

TEST_F(BannerRotationTest, WithCollapsibleOffOnlyTheMediationBannerIsShownEveryRefresh) {
    config->collap_ad_on_off = false;
    LogCapture log;
    banners->LoadBannerAds();
    EXPECT_TRUE(MediationBannerVisible());
    // The shows come at about 0, 30, 60 and 90 s, hence four lines below. The extra 0.05 s per
    // cycle carries each step past its deadline.
    for (int cycle = 0; cycle < 3; ++cycle) Step(30.05);
    EXPECT_EQ(log.Count(LogLevel::Error, "======================= DONE SHOW MAX"), 4);
    EXPECT_EQ(log.Count(LogLevel::Error, "============================LOAD COLLAP"), 0);
    EXPECT_EQ(network->bannerViews(), 0);
    EXPECT_TRUE(MediationBannerVisible());
}

// The switch is turned off while the first load's countdown is still running. When that countdown
// ends it must read the switch again, and then neither show the mediation banner nor start the
// reload countdown.
TEST_F(BannerRotationTest, WithBannersOffNothingIsShownAndRunningCountdownsEndInNothing) {
    banners->LoadBannerAds();
    config->banner_ad_on_off = false;
    banners->LoadBannerAds();
    EXPECT_TRUE(Collapsible()) << "a load with banners off changes nothing";
    // Forty seconds outlasts both waits together, 8 s and then 30 s.
    Step(40.0);
    EXPECT_FALSE(MediationBannerVisible());
    EXPECT_FALSE(banners->reloadCountdownRunning());
    EXPECT_FALSE(banners->changeCountdownRunning());
}

TEST_F(BannerRotationTest, TheMrecOverTheCollapsibleStopsTheRotationUntilTheNextLoad) {
    config->mrec_ad_id = "0123456789abcdef";
    // LoadAdsMAX already ran in the fixture's constructor, so the rectangle is set up by a direct
    // call once its id is in the config.
    ads->InitializeMRecAds();
    Step(2.5);
    banners->LoadBannerAds();
    Step(3.0);
    ads->ShowMRECsBottom();
    EXPECT_FALSE(Collapsible());
    EXPECT_FALSE(banners->reloadCountdownRunning());
    EXPECT_FALSE(banners->changeCountdownRunning());
    EXPECT_TRUE(mediation->adView(MediationFormat::MRec, ads->MrecAdUnitId)->visible);
    // Longer than the 38 s of a whole rotation, so a countdown that survived the rectangle would
    // have brought a banner back by now.
    Step(60.0);
    EXPECT_FALSE(Collapsible());
    EXPECT_FALSE(MediationBannerVisible());
    ads->HideMRECs();
    // Hiding the rectangle is followed by an explicit load, which is the call that starts the
    // rotation again.
    banners->LoadBannerAds();
    EXPECT_TRUE(Collapsible());
}

// One row of the timing table: the two configured durations in seconds, and what they should lead
// to.
struct TimingCase {
    // Becomes the end of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    int collapLife;    // collap_life_time
    int refresh;       // time_refresh_banner
    int loads;         // collapsible banners requested in 39 s from the first load
    int lifeLines;     // error lines naming collap_life_time and its value
    int refreshLines;  // error lines naming time_refresh_banner and its value
};

class BannerTimings : public BannerRotationTest,
                      public ::testing::WithParamInterface<TimingCase> {};

// Values below one are replaced by 8 and 30 s, while one itself is accepted. In the row with both
// set to 1, a cycle takes 2 s, so loads fall at 0, 2, 4 and so on to 38 s, which makes 20.
TEST_P(BannerTimings, BelowOneSecondTheDefaultsApplyWithOneLineNamingKeyAndValue) {
    const TimingCase& c = GetParam();
    config->collap_life_time = c.collapLife;
    config->time_refresh_banner = c.refresh;
    LogCapture log;
    banners->LoadBannerAds();
    Step(39.0);
    EXPECT_EQ(log.Count(LogLevel::Error, "============================LOAD COLLAP"), c.loads);
    // The banner's life is needed at both loads, at 0 and 38 s, yet a bad value is expected to
    // give one line, so the message must not repeat with each use.
    EXPECT_EQ(
        log.CountContaining(LogLevel::Error, "collap_life_time = " + std::to_string(c.collapLife)),
        c.lifeLines);
    EXPECT_EQ(
        log.CountContaining(LogLevel::Error, "time_refresh_banner = " + std::to_string(c.refresh)),
        c.refreshLines);
}

// With the defaults (8 s, then 30 s) the loads come at 0 and 38 s.
INSTANTIATE_TEST_SUITE_P(Table, BannerTimings,
                         ::testing::Values(TimingCase{"BothZero", 0, 0, 2, 1, 1},
                                           TimingCase{"BothNegative", -3, -1, 2, 1, 1},
                                           TimingCase{"LifeZero", 0, 30, 2, 1, 0},
                                           TimingCase{"RefreshZero", 8, 0, 2, 0, 1},
                                           TimingCase{"OneSecondIsKept", 1, 1, 20, 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(BannerRotationTest, CountdownsWaitInGameTime) {
    banners->LoadBannerAds();
    // At scale zero the 20 s step is well beyond the 8 s countdown but adds nothing to it, so the
    // full 8 s is still to run once the scale is restored.
    Time::setTimeScale(0.0f);
    Step(20.0);
    Time::setTimeScale(1.0f);
    EXPECT_TRUE(Collapsible()) << "game time stood still";
    Step(8.1);
    EXPECT_TRUE(MediationBannerVisible());
}

// The failure changes only the retry counter: the view stays, and the switch still comes at 8.1 s.
// The next collapsible banner is requested near 38 s, and the last 2 s give it time to load and
// reset the counter to zero.
TEST_F(BannerRotationTest, AFailedCollapsibleLoadIsCountedAndTheMediationBannerStillFollows) {
    network->FailNext(AdNetworkFormat::Banner);
    banners->LoadBannerAds();
    Step(2.0);
    EXPECT_EQ(banners->bannerRetryAttempt, 1);
    ASSERT_TRUE(Collapsible());
    EXPECT_EQ(Collapsible()->loads, 1) << "not retried";
    Step(6.1);
    EXPECT_TRUE(MediationBannerVisible());
    Step(30.1);
    Step(2.0);
    EXPECT_EQ(banners->bannerRetryAttempt, 0) << "the next banner loaded";
}

TEST_F(BannerRotationTest, APaidBannerViewOf2500MicroUnitsReports0Point0025) {
    auto& fs = network->settings(AdNetworkFormat::Banner);
    // Equal bounds fix the simulated revenue at one value: 0.0025 dollars is 2500 millionths, the
    // figure in the log line.
    fs.minRevenue = fs.maxRevenue = 0.0025;
    LogCapture log;
    banners->LoadBannerAds();
    // Long enough for the banner to load and be paid, but short of the 8 s switch, so the view is
    // still there to be asked for its response below.
    Step(1.5);
    // Stops the test if there is no such event, since the search below dereferences its result
    // without checking for the end.
    ASSERT_EQ(analytics->Count("ad_impression"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Banner view paid 2500 USD."), 1);
    const RecordedEvent& e =
        *std::find_if(analytics->events().begin(), analytics->events().end(),
                      [](const RecordedEvent& r) { return r.name == "ad_impression"; });
    // Confirms each parameter exists first, because the comparisons below dereference what Find
    // returns.
    for (const char* name : {"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value"}) {
        ASSERT_NE(e.Find(name), nullptr) << name;
    }
    const std::optional<ResponseInfo> response = banners->bannerViewAd()->GetResponseInfo();
    ASSERT_TRUE(response);
    EXPECT_EQ(e.Find("ad_platform")->value,
              AnalyticsParameter::Value(response->mediationAdapterClassName));
    EXPECT_EQ(e.Find("ad_source")->value,
              AnalyticsParameter::Value(response->loadedAdapterResponseInfo->adSourceName));
    EXPECT_EQ(e.Find("value")->value, AnalyticsParameter::Value(0.0025));
    EXPECT_EQ(e.Find("ad_format")->value, AnalyticsParameter::Value(std::string("BANNER")));
    EXPECT_EQ(e.Find("ad_unit_name")->value, AnalyticsParameter::Value(banners->BannerAdUnitId));
    // The same payment must reach attribution exactly once, beside the analytics event.
    ASSERT_EQ(attribution->revenues().size(), 1u);
    const AdRevenue& r = attribution->revenues().back();
    EXPECT_EQ(r.mediationNetwork, MediationNetwork::AdNetworkSdk);
    EXPECT_DOUBLE_EQ(r.revenue, 0.0025);
    // These are read by index, so the order of the additional parameters is part of what is
    // checked, as is the revenue written as plain decimal text.
    EXPECT_EQ(r.additionalParameters[4], (std::pair<std::string, std::string>{"placement", ""}));
    EXPECT_EQ(r.additionalParameters[5], (std::pair<std::string, std::string>{"value", "0.0025"}));
}

// Changing the id after the fixture is built but before the load shows that it is read when the
// view is made, not stored earlier.
TEST_F(BannerRotationTest, TheBannerUsesTheUnitItHoldsWhenTheViewIsMade) {
    const std::string build = banners->BannerAdUnitId;
    EXPECT_FALSE(build.empty()) << "a build default";
    banners->BannerAdUnitId = "ca-app-pub-0000000000000000/2000000009";
    banners->LoadBannerAds();
    ASSERT_TRUE(Collapsible());
    EXPECT_EQ(Collapsible()->unit, "ca-app-pub-0000000000000000/2000000009");
}

// Uses the base fixture directly, so the LoadAdsMAX call in BannerRotationTest's constructor has
// not run when isDebug is set. The flag goes on before LoadAdMob, the call it has to hold back.
TEST_F(AdsFixture, DebugBannerManagerStartsNoSdkAndShowsNothing) {
    banners->isDebug = true;
    banners->LoadAdMob();
    Step(1.0);
    EXPECT_FALSE(network->IsInitialized());
    banners->LoadBannerAds();
    EXPECT_FALSE(banners->changeCountdownRunning()) << "ShowBanner does nothing";
}

}  // namespace
}  // namespace tug::adstest
