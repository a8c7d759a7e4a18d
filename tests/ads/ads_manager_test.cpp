// The mediation placements: the interstitial gates and its completion, the interval, the
// back-off of failed loads, rewarded ads, the banner and medium rectangle, revenue reports.
#include <cmath>

#include "engine/log/log.h"
#include "engine/time/time.h"
#include "tests/ads/ads_fixture.h"

namespace tug::adstest {
namespace {

using AdsManagerTest = AdsFixture;

// Follows one interstitial from request to reload. Automatic closing is off, so the test decides
// when the ad ends and can look at the state in between.
TEST_F(AdsManagerTest, InterstitialShowsAndItsCompletionRunsOnceWhenItCloses) {
    mediation->settings().autoCloseSeconds.reset();
    StartMediationAndLoad();
    // Without this the request would pass without an ad, as the first row of the gates test shows.
    ads->SetDone();
    int runs = 0;
    int hasAd = 0;
    ads->ShowAdUnit([&] { ++runs; }, "complete_click", [&] { ++hasAd; }, false);
    EXPECT_EQ(runs, 0) << "held while the ad is on screen";
    // The third argument is called as soon as an ad is found, well before the completion in the
    // first argument.
    EXPECT_EQ(hasAd, 1);
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds);
    // The interval is already shut while the ad is up; the routine that reopens it is counted
    // after the close.
    EXPECT_FALSE(ads->doneAdsInterval);
    EXPECT_TRUE(ads->isAdsShowing);
    Step(1.0);
    EXPECT_TRUE(mediation->fullscreenShowing());
    EXPECT_EQ(attribution->names(),
              (std::vector<std::string>{"af_inters_call_show", "af_inters_passed_capping_time",
                                        "af_inters_available", "af_inters_displayed"}));
    ASSERT_TRUE(mediation->CloseShowing());
    // The completion is given a few frames to arrive after the close; the test does not expect it
    // inside CloseShowing.
    Step(0.1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    EXPECT_FALSE(AdsManager::actionFullAds);
    EXPECT_EQ(ads->intervalRoutines(), 1);
    // One close gives two analytics events, the plain name and the name with the placement
    // appended.
    EXPECT_EQ(AdEventCount("inter_ad", "InterstitialAdClosedEvent"), 1);
    EXPECT_EQ(AdEventCount("inter_ad", "InterstitialAdClosedEvent_complete_click"), 1);
    // The next one is requested half a second after the close.
    EXPECT_TRUE(StepUntil([&] { return ads->IsInterstitialReady(); }, 2.0));
    // Lets the reload and further frames go by, to catch a completion that would run a second
    // time.
    Step(2.0);
    EXPECT_EQ(runs, 1);
}

// Walks the three gates in turn. The attribution column shows where a request stops: the first two
// rows end before "af_inters_call_show", the third just after it.
TEST_F(AdsManagerTest, GatesBeforeTheShowCompleteAtOnce) {
    StartMediationAndLoad();
    struct Case {
        const char* name;
        bool done;
        bool interOn;
        bool intervalElapsed;
        std::vector<std::string> attribution;
        int missTime;
    };
    // The row without done_ads has to stay first, because SetDone is not undone between rows.
    const Case cases[] = {
        {"no done_ads", false, true, true, {}, 0},
        {"interstitials off", true, false, true, {}, 0},
        {"interval running", true, true, false, {"af_inters_call_show"}, 1},
    };
    for (const Case& c : cases) {
        if (c.done) ads->SetDone();
        config->inter_ad_on_off = c.interOn;
        // Set directly, so that no row has to show an ad and wait for a real interval.
        ads->doneAdsInterval = c.intervalElapsed;
        attribution->Clear();
        // A fresh capture for each row, so "miss time" lines of an earlier row are not counted.
        LogCapture log;
        int runs = 0;
        ads->ShowAdUnit([&] { ++runs; }, "replay", nullptr, false);
        // Checked with no frame in between: a refused request runs its action inside the call.
        EXPECT_EQ(runs, 1) << c.name;
        EXPECT_EQ(attribution->names(), c.attribution) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Info, "miss time"), c.missTime) << c.name;
        EXPECT_FALSE(mediation->fullscreenShowing()) << c.name;
        EXPECT_FALSE(AppOpenAdManager::ResumeFromAds) << c.name;
    }
}

// The interval is 12 s here. A second request 5 s after the close must complete without an ad, and
// the gate must open on time even with game time stopped.
TEST_F(AdsManagerTest, ARequestWithinTheIntervalAfterACloseIsCapped) {
    config->inter_ad_capping_time = 12;
    StartMediationAndLoad();
    ads->SetDone();
    int runs = 0;
    ads->ShowAdUnit([&] { ++runs; }, "replay", nullptr, false);
    // The automatic close keeps its default here, and the completion marks the moment of closing.
    ASSERT_TRUE(StepUntil([&] { return runs == 1; }, 10.0)) << "the ad closes by itself";
    Step(5.0);
    attribution->Clear();
    LogCapture log;
    ads->ShowAdUnit([&] { ++runs; }, "replay", nullptr, false);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(attribution->names(), (std::vector<std::string>{"af_inters_call_show"}));
    EXPECT_EQ(log.Count(LogLevel::Info, "miss time"), 1);
    // The interval is real time: stopping game time does not stretch it.
    Time::setTimeScale(0.0f);
    // 5.0 s before and 7.1 s here make 12.1 s since the close, just past the 12 s interval. A wait
    // in scaled time would not have moved at all.
    Step(7.1);
    // The time scale is global, so it goes back to normal before the check.
    Time::setTimeScale(1.0f);
    EXPECT_TRUE(ads->doneAdsInterval);
}

// Two intervals overlap. Counted from the close, the rewarded ad is asked for at 2 s and grants
// its reward at 5 s, starting a second 12 s wait. The first ends at 12 s and opens the gate
// although the second runs on until 17 s.
TEST_F(AdsManagerTest, ARewardAfterACloseStartsASecondIntervalAndTheFirstToEndReopens) {
    config->inter_ad_capping_time = 12;
    StartMediationAndLoad();
    ads->SetDone();
    bool closed = false;
    ads->ShowAdUnit([&] { closed = true; }, "replay", nullptr, false);
    ASSERT_TRUE(StepUntil([&] { return closed; }, 10.0));
    // Taken in the frame where the completion ran, so the 0.1 s tolerances below have to cover
    // only a few frames.
    const double closedAt = Time::state().realtimeSinceStartup;
    Step(2.0);
    bool rewarded = false;
    ads->ShowRewardVideo([&] { rewarded = true; }, "skip");
    // The second routine appears with the reward itself, which is why this is the moment to check
    // that the action has not run yet.
    ASSERT_TRUE(StepUntil([&] { return ads->intervalRoutines() == 2; }, 5.0));
    EXPECT_NEAR(Time::state().realtimeSinceStartup - closedAt, 5.0, 0.1);
    EXPECT_FALSE(rewarded) << "the action waits 0.2 s after the reward";
    // 15 frames, a little more than the 0.2 s delay.
    Step(0.25);
    EXPECT_TRUE(rewarded);
    ASSERT_TRUE(StepUntil([&] { return ads->doneAdsInterval; }, 20.0));
    EXPECT_NEAR(Time::state().realtimeSinceStartup - closedAt, 12.0, 0.1);
    // The gate is open, yet the routine started by the reward is still counted.
    EXPECT_EQ(ads->intervalRoutines(), 1);
    ASSERT_TRUE(StepUntil([&] { return ads->intervalRoutines() == 0; }, 20.0));
    EXPECT_NEAR(Time::state().realtimeSinceStartup - closedAt, 17.0, 0.1);
}

// Seven loads are made to fail and the eighth succeeds. A listener beside the manager's own notes
// the game time of the failures, and their spacing is compared with the back-off.
TEST_F(AdsManagerTest, FailedLoadsBackOffTwoFourEightUpToSixtyFourSeconds) {
    mediation->settings(MediationFormat::Interstitial).latencySeconds = 0.0;
    mediation->FailNext(MediationFormat::Interstitial, "No fill", 7);
    std::vector<double> failures;
    mediation->interstitial.OnAdLoadFailed.Add(
        [&](const std::string&, const MediationErrorInfo&) { failures.push_back(Time::time()); });
    ads->LoadAdsMAX();
    // The waits add up to 2+4+8+16+32+64+64 = 190 s, beyond the default limit of 30 s.
    ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialReady(); }, 300.0));
    ASSERT_EQ(failures.size(), 7u);
    EXPECT_EQ(ads->interstitialRetryAttempt, 0) << "a load resets the count";
    // Seven failures leave six gaps. The last 64 lies between the final failure and the load that
    // succeeds, so the loop does not reach it.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    // With no latency each failure follows its request by a frame, so the gaps between the
    // failures are the back-off.
    for (std::size_t i = 1; i < failures.size(); ++i) {
        // Three frames of tolerance for the request and its answer landing on frame boundaries.
        EXPECT_NEAR(failures[i] - failures[i - 1], expected[i - 1], 3.0 / 60.0) << i;
    }
    EXPECT_EQ(AdEventCount("inter_ad", "InterstitialAdLoadFailedEvent"), 7);
    EXPECT_EQ(attribution->Count("af_inters_load_fail"), 7);
}

// The delay is two to the power of the attempt, with the exponent held at 6: attempt 5 gives 32,
// attempt 6 gives 64, and 7 or 40 still give 64. Powers of two are exact in a float, so plain
// equality will do.
TEST_F(AdsManagerTest, BackOffDelays) {
    const std::pair<int, float> cases[] = {{1, 2}, {2, 4}, {5, 32}, {6, 64}, {7, 64}, {40, 64}};
    for (auto [attempt, seconds] : cases) EXPECT_EQ(AdsManager::RetryDelay(attempt), seconds);
}

// A failed display must still run the completion, or a game waiting on it would not go on. It also
// starts an interval and a reload, as a close does, but does not clear ResumeFromAds.
TEST_F(AdsManagerTest, InterstitialThatFailsToDisplayStillCompletesAndKeepsResumeSet) {
    StartMediationAndLoad();
    ads->SetDone();
    mediation->FailNextShow(MediationFormat::Interstitial);
    int runs = 0;
    ads->ShowAdUnit([&] { ++runs; }, "select_level", nullptr, false);
    Step(0.1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds) << "a failed display leaves it set";
    EXPECT_EQ(AdEventCount("inter_ad", "InterstitialAdShowFailedEvent"), 1);
    EXPECT_EQ(ads->intervalRoutines(), 1);
    EXPECT_TRUE(StepUntil([&] { return ads->IsInterstitialReady(); }, 3.0)) << "reloaded";
}

// An ad closed without its reward leaves the action in the static actionRewarded, and the next
// interstitial to close runs it together with its own completion. No levelInPlay is set here, so
// no level is compared.
TEST_F(AdsManagerTest, RewardWithheldKeepsTheActionForTheNextClosingInterstitial) {
    StartMediationAndLoad();
    ads->SetDone();
    mediation->SetRewardGranted(false);
    int rewarded = 0;
    ads->ShowRewardVideo([&] { ++rewarded; }, "");
    // "Not showing" could also be true before the ad has opened; the condition on the clock makes
    // sure that it has had time to run and close.
    ASSERT_TRUE(StepUntil([&] { return !mediation->fullscreenShowing() && Time::time() > 8; }));
    EXPECT_EQ(rewarded, 0);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds) << "cleared when the rewarded ad closed";
    EXPECT_EQ(AdEventCount("reward_ad", "RewardedVideoAdDismissedEvent"), 1);
    ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialReady(); }));
    int closed = 0;
    ads->ShowAdUnit([&] { ++closed; }, "replay", nullptr, false);
    ASSERT_TRUE(StepUntil([&] { return closed == 1; }, 10.0));
    EXPECT_EQ(rewarded, 1) << "the held action ran with the interstitial's close";
    EXPECT_FALSE(AdsManager::actionRewarded);
}

// One row of the table below. `runs` is 1 or 0, and the test also uses 1 - runs as the number of
// expected warnings.
struct HeldLevelCase {
    const char* name;
    const char* askedOn;    // the level in play when the rewarded ad was asked for
    const char* closingOn;  // the level in play when the next interstitial closes
    int runs;               // of the held action
};

class HeldRewardedAction : public AdsManagerTest,
                           public ::testing::WithParamInterface<HeldLevelCase> {};

// Whether a held action runs depends on the level. "level 3" at both moments runs it; "level 1"
// followed by "level 2", or by no level, drops it with a warning.
TEST_P(HeldRewardedAction, RunsAtTheNextInterstitialCloseOnlyForTheLevelItWasAskedFor) {
    const HeldLevelCase& c = GetParam();
    std::string level = c.askedOn;
    // Captures the local by reference, so assigning `level` later changes the answer without
    // installing a new function.
    AdsManager::levelInPlay = [&] { return level; };
    StartMediationAndLoad();
    ads->SetDone();
    mediation->SetRewardGranted(false);
    int rewarded = 0;
    ads->ShowRewardVideo([&] { ++rewarded; }, "");
    ASSERT_TRUE(StepUntil([&] { return !mediation->fullscreenShowing() && Time::time() > 8; }));
    // Changed after the rewarded ad has closed and before the interstitial is asked for, as when
    // the player moves on in between.
    level = c.closingOn;
    LogCapture log;
    int closed = 0;
    ads->ShowAdUnit([&] { ++closed; }, "complete_click", nullptr, false);
    ASSERT_TRUE(StepUntil([&] { return closed == 1; }, 10.0));
    EXPECT_EQ(rewarded, c.runs);
    EXPECT_FALSE(AdsManager::actionRewarded) << "run or dropped, it is not held any longer";
    const std::string dropped = std::string("Rewarded ad closed without its reward on ") +
                                c.askedOn + ": its action is dropped";
    // The action is either run or reported as dropped, not both: runs = 1 expects no warning, runs
    // = 0 expects one. The text names the level it was asked for on, not the current one.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, dropped), 1 - c.runs);
}

INSTANTIATE_TEST_SUITE_P(Table, HeldRewardedAction,
                         ::testing::Values(HeldLevelCase{"SameLevel", "level 3", "level 3", 1},
                                           HeldLevelCase{"NextLevel", "level 1", "level 2", 0},
                                           HeldLevelCase{"NoLevelInPlay", "level 1", "", 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// SetDone is not called: the done_ads gate that holds back interstitials does not apply to
// rewarded ads.
TEST_F(AdsManagerTest, RewardedAdReportsItsEventsInOrder) {
    StartMediationAndLoad();
    int rewarded = 0;
    ads->ShowRewardVideo([&] { ++rewarded; }, "help");
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds);
    ASSERT_TRUE(StepUntil([&] { return rewarded == 1; }, 10.0));
    // The action may run while the ad is still up, so the close is awaited too; otherwise the
    // dismissed event could be missing from the list.
    ASSERT_TRUE(StepUntil([&] { return !mediation->fullscreenShowing(); }, 10.0));
    // The close that follows must not run the action again.
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(attribution->names(),
              (std::vector<std::string>{"af_rewarded_call_show", "af_rewarded_successfullyloaded",
                                        "af_rewarded_available", "af_rewarded_displayed",
                                        "af_rewarded_completed"}));
    EXPECT_EQ(AdEvents("reward_ad"),
              (std::vector<std::string>{
                  "RewardedVideoAdLoadSuccessEvent", "RewardedVideoAdDisplayedEvent",
                  // the next ad loads while this one is on screen (0.5 s + 1.5 s < 3 s)
                  "RewardedVideoAdLoadSuccessEvent", "RewardedVideoAdRewardedEvent",
                  "RewardedVideoAdRewardedEvent_help", "RewardedVideoAdDismissedEvent"}));
    EXPECT_FALSE(ads->doneAdsInterval) << "a reward closes the interstitial interval";
    EXPECT_TRUE(ads->IsRewardedReady());
}

// The mediation is not started, so no rewarded ad can be ready. The action must not run in either
// row; being offline adds a second message and changes the event name.
TEST_F(AdsManagerTest, RewardedWithoutAnAdShowsMessagesAndDropsTheAction) {
    struct Case {
        const char* name;
        bool online;
        std::vector<std::string> toasts;
        const char* event;
    };
    const Case cases[] = {
        {"online", true, {"Ads not ready yet!"}, "RewardedVideoAdNotReady_InternetReady"},
        {"offline",
         false,
         {"Ads not ready yet!", "No internet connection!"},
         "RewardedVideoAdNotReady_InternetNotReady"},
    };
    for (const Case& c : cases) {
        os.toasts().Clear();
        analytics->Clear();
        // Marks where this row's messages begin in the list, and the loop below reads from there.
        const std::size_t before = os.toasts().shown().size();
        os.network().ForceState(c.online);
        bool ran = false;
        ads->ShowRewardVideo([&] { ran = true; }, "");
        // A full second, so that a late message or a wrongly delayed action would show up.
        Step(1.0);
        EXPECT_FALSE(ran) << c.name;
        std::vector<std::string> shown;
        for (std::size_t i = before; i < os.toasts().shown().size(); ++i) {
            shown.push_back(os.toasts().shown()[i].text);
        }
        EXPECT_EQ(shown, c.toasts) << c.name;
        EXPECT_EQ(AdEvents("reward_ad"), (std::vector<std::string>{c.event})) << c.name;
    }
}

// Ad events reach analytics through the manager component, whereas attribution is called without
// it. Removing the component must silence the first and leave the second working.
TEST_F(AdsManagerTest, AdEventsNeedTheAnalyticsManager) {
    DestroyImmediate(AnalyticsManager::instance->gameObject());
    ASSERT_FALSE(AnalyticsManager::instance);
    ads->ShowRewardVideo([] {}, "");
    EXPECT_TRUE(analytics->events().empty());
    EXPECT_EQ(attribution->Count("af_rewarded_call_show"), 1) << "attribution goes on";
}

// Raises the revenue callbacks by hand with a known record, so the values sent to both services
// can be compared exactly.
TEST_F(AdsManagerTest, RevenueOfEveryFormatIsReportedToBothServices) {
    MediationAdInfo info;
    info.adUnitIdentifier = "1a2b3c4d5e6f7081";
    info.adFormat = "INTER";
    info.networkName = "Sim Exchange";
    info.placement = "replay";
    info.revenue = 0.0125;
    // Starting the SDK attaches the manager's handlers; before that the invocation below would
    // report nothing.
    ads->LoadAdsMAX();
    Step(1.5);
    // Loading has recorded events of its own, which would blur the count.
    analytics->Clear();
    mediation->interstitial.OnAdRevenuePaid.Invoke(info.adUnitIdentifier, info);
    ASSERT_EQ(analytics->Count("ad_impression"), 1);
    // A reference into the recorder's list, so it is read before the next event is sent.
    const RecordedEvent& e = analytics->events().back();
    ASSERT_EQ(e.parameters.size(), 6u);
    const std::vector<std::string> names = {"ad_platform", "ad_source", "ad_unit_name",
                                            "ad_format",   "value",     "currency"};
    // The order of the parameters is checked along with their names.
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(e.parameters[i].name, names[i]);
    EXPECT_EQ(e.parameters[0].value, AnalyticsParameter::Value(std::string("Mediation")));
    EXPECT_EQ(e.parameters[1].value, AnalyticsParameter::Value(std::string("Sim Exchange")));
    EXPECT_EQ(e.parameters[4].value, AnalyticsParameter::Value(0.0125));
    EXPECT_EQ(e.parameters[5].value, AnalyticsParameter::Value(std::string("USD")));
    ASSERT_EQ(attribution->revenues().size(), 1u);
    const AdRevenue& r = attribution->revenues().back();
    EXPECT_EQ(r.monetizationNetwork, "Sim Exchange");
    EXPECT_EQ(r.mediationNetwork, MediationNetwork::MediationSdk);
    EXPECT_DOUBLE_EQ(r.revenue, 0.0125);
    // The attribution record differs from the analytics event: the platform is in lower case, the
    // value is text, and the placement is added, making seven entries against six.
    const std::vector<std::pair<std::string, std::string>> dictionary = {
        {"ad_platform", "mediation"},
        {"ad_source", "Sim Exchange"},
        {"ad_unit_name", "1a2b3c4d5e6f7081"},
        {"ad_format", "INTER"},
        {"placement", "replay"},
        {"value", "0.0125"},
        {"currency", "USD"}};
    EXPECT_EQ(r.additionalParameters, dictionary);

    // A refused analytics event is logged and the attribution record is not lost to it.
    analytics->FailNext();
    mediation->rewarded.OnAdRevenuePaid.Invoke("2b3c4d5e6f708192", info);
    // The interstitial's record and this one. The count would stay at 1 if the refused event cut
    // the report short.
    EXPECT_EQ(attribution->revenues().size(), 2u);
}

// Both views are made hidden at load time, and showing one hides the other. The banner pointer and
// the mrec pointer refer to the simulator's own views, so later checks through them see the
// current state.
TEST_F(AdsManagerTest, TheMediationBannerIsMadeBlackAtScreenWidthAndAlternatesWithTheMrec) {
    config->mrec_ad_id = "0123456789abcdef";
    ads->LoadAdsMAX();
    Step(5.0);
    const auto* banner = mediation->adView(MediationFormat::Banner, ads->BannerAdUnitId);
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->visible) << "made, not shown";
    EXPECT_EQ(banner->position, AdViewPosition::BottomCenter);
    EXPECT_EQ(banner->extras.at("adaptive_banner"), "false");
    ASSERT_TRUE(banner->backgroundColor.has_value());
    // Alpha is checked as well, since black with zero alpha would be see-through.
    EXPECT_EQ(banner->backgroundColor->a, 1.0f);
    EXPECT_EQ(banner->backgroundColor->r, 0.0f);
    ASSERT_TRUE(banner->width.has_value());
    const auto* mrec = mediation->adView(MediationFormat::MRec, ads->MrecAdUnitId);
    ASSERT_NE(mrec, nullptr);
    EXPECT_FALSE(mrec->visible);

    ads->ShowBanner();
    EXPECT_TRUE(banner->visible);
    EXPECT_TRUE(ads->isBannerShowing);
    // Showing the mediation banner also starts the reload countdown in the other banner manager,
    // and showing the medium rectangle has to stop it.
    EXPECT_TRUE(banners->reloadCountdownRunning());
    ads->ShowMRECsBottom();
    EXPECT_FALSE(banner->visible);
    EXPECT_TRUE(mrec->visible);
    EXPECT_FALSE(banners->reloadCountdownRunning()) << "the MREC stops the rotation";
    ads->ShowBanner();
    EXPECT_FALSE(mrec->visible) << "the banner hides the MREC";
    EXPECT_TRUE(banner->visible);
    // Hiding and showing again reuses the loaded banner: two shows, one load event.
    EXPECT_EQ(AdEventCount("banner_ad", "banner_loaded"), 1);
}

// Initialisation runs twice here. A second set of handlers would turn one impression into two
// analytics events and two revenue records.
TEST_F(AdsManagerTest, MrecHandlersAreAddedOnceHoweverOftenItStarts) {
    config->mrec_ad_id = "0123456789abcdef";
    ads->InitializeMRecAds();  // after the remote fetch
    ads->LoadAdsMAX();         // and again when the SDK has started
    Step(5.0);
    ads->ShowMRECsBottom();
    Step(0.5);
    EXPECT_EQ(analytics->Count("ad_impression"), 1) << "one impression, one report";
    EXPECT_EQ(attribution->revenues().size(), 1u);
}

// The banner fails twice and the medium rectangle once. The banner's waits are 2 s and 4 s, so the
// 12 s stepped in total cover 6 s of back-off plus the loads.
TEST_F(AdsManagerTest, FailedBannerAndMrecLoadsAreRetriedWithTheBackOff) {
    config->mrec_ad_id = "0123456789abcdef";
    mediation->FailNext(MediationFormat::Banner, "No fill", 2);
    mediation->FailNext(MediationFormat::MRec, "No fill", 1);
    ads->LoadAdsMAX();
    Step(4.0);
    // After 4 s one failure has been counted for both formats; a successful load later puts the
    // counts back to 0.
    EXPECT_EQ(ads->bannerRetryAttempt, 1);
    EXPECT_EQ(ads->mrecsRetryAttempt, 1);
    Step(8.0);
    EXPECT_EQ(ads->bannerRetryAttempt, 0);
    EXPECT_EQ(ads->mrecsRetryAttempt, 0);
    EXPECT_EQ(mediation->adView(MediationFormat::Banner, ads->BannerAdUnitId)->loads, 1)
        << "each retry makes the banner afresh";
    const auto failed = AdEvents("banner_ad");
    EXPECT_EQ(std::count(failed.begin(), failed.end(), "banner_load_fail"), 2);
}

// In debug mode requests run their actions inside the call, with no ad, while the SDK goes on
// loading interstitials.
TEST_F(AdsManagerTest, DebugCompletesEveryRequestAtOnceAndMakesNoBannerOrMrec) {
    GameObject* holder = GameObject::Create("DebugAds");
    // Inactive while the component is added, so isDebug is set before the manager wakes.
    holder->SetActive(false);
    // The fixture's own manager already holds the instance; it is cleared so that the debug one
    // can take its place.
    AdsManager::instance = nullptr;
    auto* debug = holder->AddComponent<AdsManager>();
    debug->isDebug = true;
    holder->SetActive(true);
    ASSERT_EQ(AdsManager::instance, debug);
    config->mrec_ad_id = "0123456789abcdef";
    debug->SetDone();
    debug->LoadAdsMAX();
    Step(5.0);
    EXPECT_TRUE(debug->IsInterstitialReady()) << "the SDK still loads";
    int runs = 0;
    debug->ShowAdUnit([&] { ++runs; }, "replay", nullptr, false);
    debug->ShowRewardVideo([&] { ++runs; }, "");
    // No frame has run since the two requests, so both actions ran at once, the rewarded one
    // included.
    EXPECT_EQ(runs, 2);
    debug->ShowBanner();
    debug->ShowMRECsBottom();
    Step(3.0);
    EXPECT_FALSE(mediation->fullscreenShowing());
    // The show calls were made and 3 s have passed, and still no view exists for either format.
    EXPECT_EQ(mediation->adView(MediationFormat::Banner, debug->BannerAdUnitId), nullptr);
    EXPECT_EQ(mediation->adView(MediationFormat::MRec, debug->MrecAdUnitId), nullptr);
    EXPECT_EQ(debug->waitRewarded, 0.0f);
}

// Writing the key changes nothing by itself; IsDone turns true when LoadAdsMAX runs with the key
// present.
TEST_F(AdsManagerTest, ShowRateKeyAtSdkStartCreatesDoneAds) {
    PlayerPrefs::SetString(AdsManager::kShowRateKey, "x");
    EXPECT_FALSE(ads->IsDone());
    ads->LoadAdsMAX();
    EXPECT_TRUE(ads->IsDone());
}

}  // namespace
}  // namespace tug::adstest
