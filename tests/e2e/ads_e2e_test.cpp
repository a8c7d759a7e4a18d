// The ads in the real binary, headless: with the remote configuration fetched and consent given,
// the app-open ad covers the end of loading, and on the home screen the bottom banner rotates
// from the ad network's collapsible banner to the mediation banner and back, each impression
// reported as revenue.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/e2e/trace_lines.h"

namespace tug::e2e {
namespace {

constexpr const char* kConfig = R"({"inter_ad_on_off": true, "banner_ad_on_off": true,
"collap_ad_on_off": true, "mrec_ad_on_off": true, "open_ad_on_off": true,
"banner_ad_MAX_on_off": true, "native_ad_on_off": true, "rate_on_off": true,
"inter_ad_capping_time": 12, "open_ad_capping_time": 35, "time_refresh_banner": 30,
"collap_life_time": 8, "mrec_ad_id": "0123456789abcdef"})";

TEST(AdsE2ETest, AppOpenAtLoadingThenTheBannerRotationOnTheHomeScreen) {
    TempDir dir;
    WriteText(dir.file("config.json"), kConfig);
    ProcessResult r =
        RunTug({"--headless", "--seconds", "60", "--seed", "5", "--data-dir", dir.file("data"),
                "--remote-config", dir.file("config.json"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto trace = TraceLines(dir.file("trace"));

    // The app-open ad is shown at the end of loading and the home screen follows it.
    const auto* appOpen = FindLine(trace, "ad", {{"event", "show"}, {"format", "app_open"}});
    ASSERT_NE(appOpen, nullptr);
    const auto* home = FindLine(trace, "screen", {{"name", "Home"}});
    ASSERT_NE(home, nullptr);
    EXPECT_LT((*appOpen)["t"].get<double>(), (*home)["t"].get<double>());
    const double homeAt = (*home)["t"];

    // Five seconds after the home screen: the collapsible banner, paid for once on screen.
    const auto* collapsible = FindLine(
        trace, "ad", {{"event", "request"}, {"sdk", "adnetwork"}, {"collapsible", "bottom"}});
    ASSERT_NE(collapsible, nullptr);
    EXPECT_NEAR((*collapsible)["t"].get<double>() - homeAt, 5.0, 0.1);
    const double collapAt = (*collapsible)["t"];
    int bannerRevenue = 0;
    for (const auto& j : trace) {
        if (j["kind"] == "analytics" && j["event"] == "ad_impression" &&
            j["params"]["ad_format"] == "BANNER" && j["params"]["currency"] == "USD") {
            ++bannerRevenue;
        }
    }
    EXPECT_GE(bannerRevenue, 2) << "the collapsible and the mediation banner";

    // Eight seconds later the mediation banner takes the slot, and 30 s after that a fresh
    // collapsible banner is asked for.
    const auto* mediation =
        FindLine(trace, "ad", {{"event", "show"}, {"sdk", "mediation"}, {"format", "banner"}});
    ASSERT_NE(mediation, nullptr);
    EXPECT_NEAR((*mediation)["t"].get<double>() - collapAt, 8.0, 0.1);
    const auto* again = FindLine(
        trace, "ad", {{"event", "request"}, {"sdk", "adnetwork"}, {"collapsible", "bottom"}},
        collapAt + 1.0);
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR((*again)["t"].get<double>() - (*mediation)["t"].get<double>(), 30.0, 0.1);
}

// Level one won from the home screen; the complete button passes the interstitial at
// "complete_click", whose close starts level two; there the skip button's rewarded ad grants its
// reward and the level is skipped.
constexpr const char* kCompleteAndSkipScript = R"(11 click "[Root]/PlayButton"
13 tap "@[Root]/Level Root/Level01/StartScreen/StartButton"
16 drag "@[Root]/Level Root/Level01/Gameplay/Ball" to 414,690 over 1.0
24 click "[Root]/Interface/ButtonComplete"
32 tap "@[Root]/Level Root/Level02/StartScreen/StartButton"
36 click "[Root]/Interface/HeaderIngame/SkipButton"
45 quit
)";

TEST(AdsE2ETest, InterstitialAtCompleteClickAndTheRewardedSkip) {
    TempDir dir;
    std::string config = kConfig;
    // The rating panel (which would create "done_ads") stays away; the key is made beforehand.
    config.replace(config.find("\"rate_on_off\": true"), 19,
                   "\"rate_on_off\": true, \"level_show_rate\": 50");
    WriteText(dir.file("config.json"), config);
    WriteText(dir.file("run.script"), kCompleteAndSkipScript);
    ProcessResult prefs =
        RunTug({"prefs", "set", "--int", "done_ads", "1", "--data-dir", dir.file("data")});
    ASSERT_EQ(prefs.exitCode, 0) << prefs.err;
    ProcessResult r = RunTug({"--headless", "--seed", "3", "--data-dir", dir.file("data"),
                              "--remote-config", dir.file("config.json"), "--script",
                              dir.file("run.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto trace = TraceLines(dir.file("trace"));

    const auto* call =
        FindLine(trace, "ad_call", {{"format", "interstitial"}, {"placement", "complete_click"}});
    ASSERT_NE(call, nullptr);
    EXPECT_EQ((*call)["result"], "shown");
    const auto* shown =
        FindLine(trace, "ad",
                 {{"event", "show"}, {"format", "interstitial"}, {"placement", "complete_click"}});
    const auto* closed =
        FindLine(trace, "ad",
                 {{"event", "close"}, {"format", "interstitial"}, {"placement", "complete_click"}});
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(closed, nullptr);
    // The button's effect runs once, when the ad has closed: level two starts after it.
    int levelTwoStarts = 0;
    for (const auto& j : trace) {
        if (j["kind"] == "analytics" && j["event"] == "level_start" &&
            j["params"]["level"] == "2") {
            ++levelTwoStarts;
            EXPECT_GE(j["t"].get<double>(), (*closed)["t"].get<double>());
        }
    }
    EXPECT_EQ(levelTwoStarts, 1);

    const auto* rewardedCall = FindLine(trace, "ad_call", {{"format", "rewarded"}});
    ASSERT_NE(rewardedCall, nullptr);
    EXPECT_EQ((*rewardedCall)["result"], "shown");
    const auto* reward = FindLine(trace, "ad", {{"event", "reward"}, {"format", "rewarded"}});
    ASSERT_NE(reward, nullptr);
    ASSERT_NE(FindLine(trace, "attribution", {{"event", "af_rewarded_completed"}}), nullptr);
    // The skip acts 0.2 s after the reward: the next level starts from then on.
    const auto* levelThree =
        FindLine(trace, "analytics", {{"event", "level_start"}, {"params", {{"level", "3"}}}});
    ASSERT_NE(levelThree, nullptr);
    EXPECT_GE((*levelThree)["t"].get<double>(), (*reward)["t"].get<double>() + 0.2 - 1e-6);

    // Both full-screen impressions were reported as revenue.
    std::vector<std::string> formats;
    for (const auto& j : trace) {
        if (j["kind"] == "analytics" && j["event"] == "ad_impression") {
            formats.push_back(j["params"]["ad_format"]);
        }
    }
    EXPECT_NE(std::find(formats.begin(), formats.end(), "INTER"), formats.end());
    EXPECT_NE(std::find(formats.begin(), formats.end(), "REWARDED"), formats.end());
}

}  // namespace
}  // namespace tug::e2e
