// App-open ads: the start-up gate, the resume rule with its interval and the mediation ads'
// hold on it, the continuation's single run, and the three load attempts.
#include "engine/log/log.h"
#include "engine/time/time.h"
#include "tests/ads/ads_fixture.h"

namespace tug::adstest {
namespace {

// The manager logs this at error level for each request, so the tests count these lines to count
// load attempts.
constexpr const char* kLoading = "------------------------App open ad is loading...";

class AppOpenTest : public AdsFixture {
  protected:
    // Without the automatic close an ad stays up until CloseShowing, so a test can look at the
    // state between showing and closing.
    AppOpenTest() { network->settings().autoCloseSeconds.reset(); }

    // A failed ASSERT returns from this helper only; the calling test carries on.
    void LoadAndWait() {
        appOpen->LoadAd();
        ASSERT_TRUE(StepUntil([&] { return appOpen->IsAdAvailable(); }, 5.0));
    }
    // No frame passes between the two calls, so an ad started by the resume is seen only after a
    // later step.
    void Resume() {
        world->SendApplicationPause(true);
        world->SendApplicationPause(false);
    }
    /// Shows the held ad through a resume and closes it; false when no ad came up.
    bool ResumeShowsAnAd() {
        // A true result has side effects: the ad was used up and closed, the interval has begun
        // and a new load is on its way. Wait for the next ad before expecting true again.
        Resume();
        Step(0.1);
        if (!network->appOpenShowing()) return false;
        network->CloseShowing();
        Step(0.1);
        return true;
    }
};

TEST_F(AppOpenTest, TheStartUpGateContinuesAtOnceWithoutAnAd) {
    int runs = 0;
    appOpen->ShowAdIfAvailable([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    // The extra time would expose a continuation that is run a second time by something late.
    Step(2.0);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(network->appOpenShowing());
}

TEST_F(AppOpenTest, PaidBeforeDismissalRunsTheContinuationThenTheCloseFindsNone) {
    LoadAndWait();
    int runs = 0;
    appOpen->ShowAdIfAvailable([&] { ++runs; });
    // Showing does not run the continuation within the call; it comes with the paid event in the
    // next step.
    EXPECT_EQ(runs, 0);
    Step(0.1);
    EXPECT_TRUE(appOpen->isShowingAd);
    EXPECT_EQ(runs, 1) << "the paid event ran it while the ad is still up";
    EXPECT_TRUE(network->appOpenShowing());
    // The stored continuation is emptied when it runs, which is why the close further down cannot
    // run it twice.
    EXPECT_FALSE(AppOpenAdManager::actionFullAds);
    // Started after the first load, so the single loading line counted below can only be the
    // reload after the close.
    LogCapture log;
    network->CloseShowing();
    Step(0.1);
    EXPECT_EQ(runs, 1) << "the dismissal found no continuation";
    EXPECT_FALSE(appOpen->isShowingAd);
    EXPECT_FALSE(appOpen->doneAOAInterval);
    EXPECT_EQ(log.Count(LogLevel::Error, kLoading), 1) << "the next ad is requested";
    EXPECT_EQ(analytics->Count("ad_impression"), 0) << "no revenue report for app-open ads";
}

TEST_F(AppOpenTest, ResumeRule) {
    config->open_ad_capping_time = 35;
    LoadAndWait();
    EXPECT_FALSE(ResumeShowsAnAd()) << "during start-up";
    appOpen->isStart = false;
    EXPECT_TRUE(ResumeShowsAnAd());
    // With an ad in hand again, the refusal below can only come from the interval and not from a
    // missing ad.
    ASSERT_TRUE(StepUntil([&] { return appOpen->IsAdAvailable(); }, 5.0));
    Step(20.0);
    EXPECT_FALSE(ResumeShowsAnAd()) << "within the interval";
    Time::setTimeScale(0.0f);
    // The refused resume took 0.1 s, so 20 + 0.1 + 15.1 = 35.2 s have passed, just over the 35 s
    // set above.
    Step(15.1);  // the interval is real time
    Time::setTimeScale(1.0f);
    EXPECT_TRUE(appOpen->doneAOAInterval);
    // From here an ad is held and the interval is over. Each switch is flipped alone and put back,
    // so each refusal has one cause.
    AppOpenAdManager::ConfigResumeApp = false;
    EXPECT_FALSE(ResumeShowsAnAd()) << "switched off";
    AppOpenAdManager::ConfigResumeApp = true;
    AppOpenAdManager::ResumeFromAds = true;
    EXPECT_FALSE(ResumeShowsAnAd()) << "a mediation ad is up";
    AppOpenAdManager::ResumeFromAds = false;
    EXPECT_TRUE(ResumeShowsAnAd());
}

TEST_F(AppOpenTest, MediationAdsHoldResumesUntilTheirCloseAndAFailedDisplayKeepsTheHold) {
    // Resumes are refused during start-up, which would hide the hold this test is about.
    appOpen->isStart = false;
    mediation->settings().autoCloseSeconds.reset();
    ads->SetDone();
    ads->LoadAdsMAX();
    ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialReady(); }));
    LoadAndWait();

    bool done = false;
    ads->ShowAdUnit([&] { done = true; }, "replay", nullptr, false);
    Step(0.5);
    EXPECT_FALSE(ResumeShowsAnAd()) << "the interstitial's own focus change";
    mediation->CloseShowing();
    Step(0.1);
    ASSERT_TRUE(done);
    EXPECT_TRUE(ResumeShowsAnAd()) << "after the close handler, a resume like any other";

    // Set by hand instead of waiting, so that the second interstitial is not held back by the
    // first.
    ads->doneAdsInterval = true;
    ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialReady(); }));
    mediation->FailNextShow(MediationFormat::Interstitial);
    done = false;
    ads->ShowAdUnit([&] { done = true; }, "replay", nullptr, false);
    Step(0.1);
    // The caller's callback runs even though the display failed; only the hold on resumes stays
    // behind.
    ASSERT_TRUE(done);
    Step(40.0);  // well past the app-open interval
    ASSERT_TRUE(appOpen->IsAdAvailable());
    EXPECT_FALSE(ResumeShowsAnAd()) << "held since the display failed";
    // Asked twice because a refused resume must not release the hold either.
    EXPECT_FALSE(ResumeShowsAnAd());
    ads->ShowRewardVideo([] {}, "");
    ASSERT_TRUE(StepUntil([&] { return mediation->fullscreenShowing(); }));
    mediation->CloseShowing();
    Step(0.1);
    EXPECT_TRUE(ResumeShowsAnAd()) << "a later rewarded ad closed";
}

TEST_F(AppOpenTest, ThreeFailedLoadsInARowThenNothingUntilTheNextLoad) {
    // Four failures cover more than one call: the first LoadAd uses three, the second uses the
    // last one and is then filled on its next attempt. That gives 3 + 2 = 5 loading lines.
    network->FailNext(AdNetworkFormat::AppOpen, "No fill.", 4);
    LogCapture log;
    appOpen->LoadAd();
    Step(5.0);
    EXPECT_EQ(log.Count(LogLevel::Error, kLoading), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "======Failed to load the ad. (reason: No fill.)"), 3);
    // The index is back at 1 after giving up, and again after a fill, so the next LoadAd has its
    // full number of attempts.
    EXPECT_EQ(appOpen->tierIndex, 1);
    EXPECT_FALSE(appOpen->IsAdAvailable());
    appOpen->LoadAd();  // a fresh call: one more failure, then a fill
    Step(5.0);
    EXPECT_EQ(log.Count(LogLevel::Error, kLoading), 5);
    EXPECT_TRUE(appOpen->IsAdAvailable());
    EXPECT_EQ(appOpen->tierIndex, 1);
    appOpen->LoadAd();
    EXPECT_EQ(log.Count(LogLevel::Error, kLoading), 5) << "an ad is held";
}

TEST_F(AppOpenTest, AnEmptyUnitIsRequestedAsItIs) {
    // Has to exist before LoadAd, or the first request would be missing from the trace.
    TraceRecorder trace;
    appOpen->ID_TIER_1 = "";
    appOpen->LoadAd();
    Step(5.0);
    int requests = 0;
    for (const auto& e : trace.OfKind("ad")) {
        if (e["format"] == "app_open" && e["event"] == "request") {
            EXPECT_EQ(e["unit"], "");
            ++requests;
        }
    }
    // The count also keeps the loop from passing on a trace that holds no matching event.
    EXPECT_EQ(requests, 3);
}

TEST_F(AppOpenTest, AFailedPresentationContinuesStartsTheIntervalAndReloads) {
    LoadAndWait();
    network->FailNextShow();
    LogCapture log;
    int runs = 0;
    appOpen->ShowAdIfAvailable([&] { ++runs; });
    Step(0.1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(appOpen->doneAOAInterval);
    EXPECT_FALSE(appOpen->isShowingAd);
    EXPECT_EQ(log.Count(LogLevel::Error, kLoading), 1);
    // Once the reload has arrived an ad is held, so the immediate continuation below is due to the
    // interval and not to a lack of ads.
    EXPECT_TRUE(StepUntil([&] { return appOpen->IsAdAvailable(); }, 3.0));
    appOpen->ShowAdIfAvailable([&] { ++runs; });
    EXPECT_EQ(runs, 2) << "within the interval the continuation runs at once";
}

}  // namespace
}  // namespace tug::adstest
