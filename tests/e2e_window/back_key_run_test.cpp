// The back key (Escape) in headless runs of the real game, from a fresh start: on the home
// screen it does nothing; on a level's start screen and in play it opens the pause popup and
// the next press resumes; on the completion screen it does nothing; the rating panel is sent
// away; the bonus offer is turned down (its NO THANKS) and the next level's start screen comes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"

namespace tug::e2e {
namespace {

/// The "action" of every "back" trace line, in order.
std::vector<std::string> BackActions(const std::string& trace) {
    std::vector<std::string> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.value("kind", "") == "back")
            out.push_back(j.value("action", ""));
    }
    return out;
}

ProcessResult RunScript(const TempDir& dir, const std::string& script) {
    WriteText(dir.file("back.script"), script);
    return RunTug({"--headless", "--screen", "540x960", "--seed", "2", "--data-dir", dir.path(),
                   "--script", dir.file("back.script"), "--trace", dir.file("trace")});
}

// A press waits after its screen's control is pressable until the white screen of the
// transition has gone (the back key does nothing under it): 1.2 s, 2.5 s after a level's start.
TEST(BackKeyRunTest, ActsOnWhatIsOnTopFromHomeToTheSecondLevel) {
    TempDir dir;
    ProcessResult r = RunScript(dir, R"(0 await "[Root]/PlayButton" within 30
+1.2 key escape
+0.1 touch "[Root]/PlayButton"
+0 await "[Root]/Interface/Header/PauseButton" within 10
+1.2 key escape
+1 key escape
+1 solve
+0 await "[Root]/Interface/ButtonComplete" within 10
+0.4 key escape
+0.1 touch "[Root]/Interface/ButtonComplete"
+0 await "[Root]/RatePanel/Container/StarRow/Star1" within 5
+2.5 key escape
+1 tap "@[Root]/Level Root/Level02/StartScreen/StartButton"
+2 key escape
+1 key escape
+1 quit
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> expected = {
        "none",             // the home screen
        "pause", "popup",   // level 1's start screen: the pause popup, then resumed
        "none",             // the completion screen
        "rate",             // the rating panel at level 2's start
        "pause", "popup"};  // level 2 in play
    EXPECT_EQ(BackActions(ReadText(dir.file("trace"))), expected);
}

TEST(BackKeyRunTest, TurnsDownTheBonusOffer) {
    TempDir dir;
    ASSERT_EQ(
        RunTug({"prefs", "set", "--int", "done_rate", "2", "--data-dir", dir.path()}).exitCode, 0);
    std::string script =
        "0 await \"[Root]/PlayButton\" within 30\n+0.4 touch \"[Root]/PlayButton\"\n";
    for (int level = 1; level <= 4; ++level) {
        script +=
            "+0 solve\n+0 await \"[Root]/Interface/ButtonComplete\" within 10\n"
            "+0.4 touch \"[Root]/Interface/ButtonComplete\"\n";
    }
    script += R"(+0 await "[Root]/Interface/ScreenBonusLevel/NoThanksButton" within 10
+1.2 key escape
+0 await "[Root]/Level Root/Level05/StartScreen/StartButton" within 10
+0 quit
)";
    ProcessResult r = RunScript(dir, script);
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << script;
    EXPECT_EQ(BackActions(ReadText(dir.file("trace"))), std::vector<std::string>{"bonus"});
}

// A full-screen ad offers its close at once: Esc while it is up closes it, long before it would
// close by itself.
TEST(BackKeyRunTest, ClosesAFullScreenAdThroughItsOfferedClose) {
    TempDir dir;
    WriteText(dir.file("config.json"), R"({"open_ad_on_off": true, "open_ad_capping_time": 35})");
    WriteText(dir.file("back.script"), "7.5 key escape\n+1 quit\n");
    ProcessResult r = RunTug({"--headless", "--seed", "5", "--data-dir", dir.path(),
                              "--remote-config", dir.file("config.json"), "--script",
                              dir.file("back.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string trace = ReadText(dir.file("trace"));
    EXPECT_EQ(BackActions(trace), std::vector<std::string>{"ad_close"});
    double shown = -1, closed = -1;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || j.value("kind", "") != "ad" || j.value("format", "") != "app_open")
            continue;
        if (j.value("event", "") == "show") shown = j["t"].get<double>();
        if (j.value("event", "") == "close") closed = j["t"].get<double>();
    }
    ASSERT_GT(shown, 0.0) << "no app-open ad at the end of loading";
    ASSERT_LT(shown, 7.5);
    EXPECT_GT(closed, 7.5);
    EXPECT_LT(closed, 8.0) << "closed by the back key, not by itself";
}

}  // namespace
}  // namespace tug::e2e
