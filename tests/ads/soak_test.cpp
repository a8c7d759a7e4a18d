// Many random placement requests against an SDK that fails loads and shows at random: every
// interstitial completion runs exactly once, rewarded actions at most once, and when the run
// settles nothing is left held.
#include <cstdint>
#include <cstdlib>
#include <map>

#include "sdk/dispatcher/sdk_random.h"
#include "tests/ads/ads_fixture.h"

namespace tug::adstest {
namespace {

using AdsSoakTest = AdsFixture;

TEST_F(AdsSoakTest, TwoThousandRandomRequestsEachCompleteOnce) {
    // TUG_SOAK_SEED explores other runs; the suite uses the fixed one.
    const char* seedText = std::getenv("TUG_SOAK_SEED");
    const std::uint64_t seed =
        seedText != nullptr ? std::strtoull(seedText, nullptr, 10) : 20261223;
    SdkRandom rng(seed);
    mediation->Reseed(seed + 77);
    mediation->settings(MediationFormat::Interstitial).fillRate = 0.6;
    mediation->settings(MediationFormat::Rewarded).fillRate = 0.6;
    config->inter_ad_capping_time = 3;
    config->mrec_ad_id = "0123456789abcdef";
    ads->SetDone();
    ads->LoadAdsMAX();
    banners->LoadBannerAds();

    const char* placements[] = {"back_ingame",    "list_level", "countinue",
                                "complete_click", "replay",     "select_level",
                                "close_level",    "hide_pause", "resume"};
    std::map<int, int> interstitialRuns;
    std::map<int, int> rewardedRuns;
    int shownInterstitials = 0;
    for (int request = 0; request < 2000; ++request) {
        if (rng.Chance(0.1)) mediation->FailNextShow(MediationFormat::Interstitial);
        if (rng.Chance(0.05)) mediation->FailNextShow(MediationFormat::Rewarded);
        mediation->SetRewardGranted(!rng.Chance(0.15));
        os.network().ForceState(!rng.Chance(0.05));
        const double pick = rng.NextDouble();
        if (pick < 0.7) {
            interstitialRuns[request] = 0;
            const bool ignore = rng.Chance(0.1);
            const bool wasShowing = AdsManager::actionFullAds != nullptr;
            ads->ShowAdUnit([&, request] { ++interstitialRuns[request]; },
                            placements[rng.Index(std::size(placements))], nullptr, ignore);
            if (!wasShowing && AdsManager::actionFullAds) ++shownInterstitials;
        } else if (pick < 0.9) {
            rewardedRuns[request] = 0;
            ads->ShowRewardVideo([&, request] { ++rewardedRuns[request]; }, "");
        } else if (pick < 0.95) {
            ads->ShowMRECsBottom();
        } else {
            ads->HideMRECs();
            banners->LoadBannerAds();
        }
        if (rng.Chance(0.3)) mediation->CloseShowing();
        Step(0.1 + rng.NextDouble() * 2.5);
    }

    // Settle: the network back and every load filling, interstitials are shown until one
    // closes normally (show failures asked for above may still be queued). Closing also runs a
    // rewarded action still held from an ad that closed without its reward.
    os.network().ForceState(true);
    mediation->settings(MediationFormat::Interstitial).fillRate = 1.0;
    mediation->SetRewardGranted(true);
    ASSERT_TRUE(StepUntil([&] { return !mediation->fullscreenShowing(); }, 10.0));
    for (int attempt = 0; attempt < 400; ++attempt) {
        ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialReady(); }, 200.0));
        bool last = false;
        ads->ShowAdUnit([&] { last = true; }, "replay", nullptr, true);
        ASSERT_TRUE(StepUntil([&] { return last; }, 10.0));
        if (!AppOpenAdManager::ResumeFromAds) break;
    }
    Step(1.0);

    for (const auto& [request, runs] : interstitialRuns) {
        ASSERT_EQ(runs, 1) << "interstitial request " << request;
    }
    int rewardedDone = 0;
    for (const auto& [request, runs] : rewardedRuns) {
        ASSERT_LE(runs, 1) << "rewarded request " << request;
        rewardedDone += runs;
    }
    EXPECT_GT(shownInterstitials, 50) << "the run showed interstitials, not only gates";
    EXPECT_GT(rewardedDone, 20);
    EXPECT_FALSE(AdsManager::actionFullAds);
    EXPECT_FALSE(AdsManager::actionRewarded);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    EXPECT_FALSE(mediation->fullscreenShowing());
}

}  // namespace
}  // namespace tug::adstest
