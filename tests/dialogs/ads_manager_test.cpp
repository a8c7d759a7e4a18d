// The ad manager before the mediation SDK has started: every interstitial request ends in
// exactly one run of its completion, at once.
#include "engine/log/log.h"
#include "tests/dialogs/dialog_fixture.h"

namespace tug::PopupSystem {
namespace {

using AdsManagerTest = DialogFixture;

TEST_F(AdsManagerTest, InterstitialCompletionRunsOnceAtOnceThroughEveryGate) {
    struct Case {
        const char* name;
        bool done;
        bool intervalElapsed;
        bool ignoreInterval;
        int missTimeLogs;
    };
    // The order matters: SetDone is not undone between cases, so the one without it has to come
    // first.
    const Case cases[] = {
        {"no done_ads", false, true, false, 0},
        {"interval running", true, false, false, 1},
        {"interval ignored, no ad ready", true, false, true, 0},
        {"no ad ready", true, true, false, 0},
    };
    for (const Case& c : cases) {
        if (c.done) ads->SetDone();
        ads->doneAdsInterval = c.intervalElapsed;
        // A new capture for each case, so messages from earlier ones are not counted.
        LogCapture log;
        int runs = 0;
        int hasAd = 0;
        ads->ShowAdUnit([&] { ++runs; }, "replay", [&] { ++hasAd; }, c.ignoreInterval);
        // Checked with no frame stepped in between, so the completion must have run inside
        // ShowAdUnit. The second callback stays unused, as no ad is ready in any case.
        EXPECT_EQ(runs, 1) << c.name;
        EXPECT_EQ(hasAd, 0) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Info, "miss time"), c.missTimeLogs) << c.name;
        EXPECT_EQ(AdsManager::forceAdsPosition, "replay");
        EXPECT_FALSE(ads->isAdsShowing) << c.name;
    }
}

TEST_F(AdsManagerTest, SetDoneCreatesTheKeyOnceAndSavesIt) {
    EXPECT_FALSE(ads->IsDone());
    ads->SetDone();
    EXPECT_TRUE(ads->IsDone());
    EXPECT_EQ(PlayerPrefs::GetInt(AdsManager::kDoneAdsKey), 1);
    // A value other than the 1 SetDone writes, so a second write would be noticed.
    PlayerPrefs::SetInt(AdsManager::kDoneAdsKey, 5);
    ads->SetDone();
    EXPECT_EQ(PlayerPrefs::GetInt(AdsManager::kDoneAdsKey), 5) << "only created when absent";
}

}  // namespace
}  // namespace tug::PopupSystem
