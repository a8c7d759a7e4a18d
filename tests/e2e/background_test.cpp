// Going to the background and coming back, in the real binary, headless: the script goes on
// while the game is away, time passes as it would on a phone, and the app-open ad on return
// follows its rules (none while starting, none within the capping time of the last one, none
// over another full-screen ad).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/e2e/run_process.h"
#include "tests/e2e/trace_lines.h"

namespace tug::e2e {
namespace {

const nlohmann::json kAppOpenShow = {{"event", "show"}, {"format", "app_open"}};

std::string Config(int openCapping) {
    return R"({"inter_ad_on_off": true, "banner_ad_on_off": true, "collap_ad_on_off": true,
"mrec_ad_on_off": true, "open_ad_on_off": true, "banner_ad_MAX_on_off": true,
"native_ad_on_off": true, "rate_on_off": true, "level_show_rate": 50,
"inter_ad_capping_time": 12, "time_refresh_banner": 30, "collap_life_time": 8,
"mrec_ad_id": "0123456789abcdef", "open_ad_capping_time": )" +
           std::to_string(openCapping) + "}";
}

/// The game time at which the script's line `line` ran (script times also count the time spent
/// in the background, the trace's do not).
double LineAt(const std::vector<nlohmann::json>& trace, int line) {
    const auto* step = FindLine(trace, "script", {{"line", line}});
    return step != nullptr ? (*step)["t"].get<double>() : -1.0;
}

TEST(BackgroundTest, TheScriptBringsTheGameBackAndSecondsCountTheTimeAway) {
    struct Case {
        const char* name;
        const char* script;
        const char* seconds;  // empty: none
        int expectedLastScriptLine;
    };
    const Case cases[] = {
        {"back and quit", "1 background\n+2 foreground\n+1 quit\n", "", 3},
        {"left in the background", "1 background\n", "4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteText(dir.file("run.script"), c.script);
        std::vector<std::string> args = {
            "--headless",           "--seed",         "1",
            "--data-dir",           dir.file("data"), "--script",
            dir.file("run.script"), "--trace",        dir.file("trace")};
        if (*c.seconds != '\0') args.insert(args.end(), {"--seconds", c.seconds});
        ProcessResult r = RunTug(args, 60.0);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto trace = TraceLines(dir.file("trace"));
        ASSERT_FALSE(trace.empty());
        int lastLine = 0;
        for (const auto& j : trace) {
            if (j["kind"] == "script") lastLine = j["line"];
        }
        EXPECT_EQ(lastLine, c.expectedLastScriptLine);
    }
}

// One run: away during start-up, then within the capping time of the loading screen's ad, then
// after it, then again while that ad is on screen.
TEST(BackgroundTest, AppOpenOnReturnOnlyAfterStartUpAndTheCappingTime) {
    TempDir dir;
    WriteText(dir.file("config.json"), Config(35));
    WriteText(dir.file("run.script"),
              "2 background\n+1 foreground\n"   // while starting: no ad on return
              "20 background\n+1 foreground\n"  // within 35 s of the first ad closing
              "60 background\n+1 foreground\n"  // after it: an ad
              "62 background\n+1 foreground\n"  // over that ad: no second one
              "75 quit\n");
    ProcessResult r = RunTug({"--headless", "--seed", "5", "--data-dir", dir.file("data"),
                              "--remote-config", dir.file("config.json"), "--script",
                              dir.file("run.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto trace = TraceLines(dir.file("trace"));
    // The loading screen's own app-open ad, and the home screen after it.
    const auto* first = FindLine(trace, "ad", kAppOpenShow);
    ASSERT_NE(first, nullptr);
    const double firstAt = (*first)["t"];
    EXPECT_GT(firstAt, 3.0) << "not on the return during start-up";
    const auto* home = FindLine(trace, "screen", {{"name", "Home"}});
    ASSERT_NE(home, nullptr);
    EXPECT_LT(firstAt, (*home)["t"].get<double>());

    const double returnAfterCapping = LineAt(trace, 6);
    const double returnOverAd = LineAt(trace, 8);
    ASSERT_GT(returnAfterCapping, 0.0);
    EXPECT_EQ(CountLines(trace, "ad", kAppOpenShow, firstAt + 0.01, returnAfterCapping), 0)
        << "the return at 20 s comes within the capping time";
    const auto* second = FindLine(trace, "ad", kAppOpenShow, returnAfterCapping);
    ASSERT_NE(second, nullptr) << "the return at 60 s comes after the capping time";
    EXPECT_LT((*second)["t"].get<double>(), returnAfterCapping + 0.1);
    const auto* closed =
        FindLine(trace, "ad", {{"event", "close"}, {"format", "app_open"}}, returnAfterCapping);
    ASSERT_NE(closed, nullptr);
    EXPECT_GT((*closed)["t"].get<double>(), returnOverAd) << "the ad was up at the return";
    EXPECT_EQ(CountLines(trace, "ad", kAppOpenShow, returnAfterCapping), 1);
}

// Away while the interstitial of the complete button is up: its return is not a resume. After
// the interstitial has closed a return shows an app-open ad again.
TEST(BackgroundTest, NoAppOpenOverAnInterstitial) {
    TempDir dir;
    WriteText(dir.file("config.json"), Config(5));
    WriteText(dir.file("run.script"), R"(11 click "[Root]/PlayButton"
13 tap "@[Root]/Level Root/Level01/StartScreen/StartButton"
16 drag "@[Root]/Level Root/Level01/Gameplay/Ball" to 414,690 over 1.0
24 click "[Root]/Interface/ButtonComplete"
25 background
+1 foreground
40 background
+1 foreground
50 quit
)");
    ASSERT_EQ(
        RunTug({"prefs", "set", "--int", "done_ads", "1", "--data-dir", dir.file("data")}).exitCode,
        0);
    ProcessResult r = RunTug({"--headless", "--seed", "3", "--data-dir", dir.file("data"),
                              "--remote-config", dir.file("config.json"), "--script",
                              dir.file("run.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto trace = TraceLines(dir.file("trace"));
    const auto* inter = FindLine(trace, "ad", {{"event", "show"}, {"format", "interstitial"}});
    const auto* interClosed =
        FindLine(trace, "ad", {{"event", "close"}, {"format", "interstitial"}});
    ASSERT_NE(inter, nullptr);
    ASSERT_NE(interClosed, nullptr);
    const double returnOverInter = LineAt(trace, 6), returnAfter = LineAt(trace, 8);
    EXPECT_LT((*inter)["t"].get<double>(), returnOverInter);
    EXPECT_GT((*interClosed)["t"].get<double>(), returnOverInter)
        << "the interstitial was up at the return";
    EXPECT_EQ(CountLines(trace, "ad", kAppOpenShow, (*inter)["t"], returnAfter), 0);
    EXPECT_EQ(CountLines(trace, "ad", kAppOpenShow, returnAfter, returnAfter + 1.0), 1);
}

}  // namespace
}  // namespace tug::e2e
