// Ads never cover a control, in the real binary on every phone shape: the screens that show the
// medium rectangle (the completion screen, the bonus offer, the pause and settings popups) and
// the bottom banner (the rating panel once it has grown, the level list with its native ads) are
// reached by buttons, and `sdk views check STATE` reports for each control a player could press
// whether a press at its middle reaches it: not an ad, another widget or popup, nor a level
// object behind it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/e2e/trace_lines.h"

namespace tug::e2e {
namespace {

constexpr const char* kConfig = R"({"inter_ad_on_off": true, "banner_ad_on_off": true,
"collap_ad_on_off": true, "mrec_ad_on_off": true, "open_ad_on_off": true,
"banner_ad_MAX_on_off": true, "native_ad_on_off": true, "rate_on_off": true,
"mrec_ad_id": "0123456789abcdef"})";

constexpr const char* kPlay = "0 await \"[Root]/PlayButton\"\n+1 click \"[Root]/PlayButton\"\n";
constexpr const char* kNext =
    "+0 await \"[Root]/Interface/ButtonComplete\" within 30\n"
    "+1 click \"[Root]/Interface/ButtonComplete\"\n";
constexpr const char* kPause = "+4 click \"[Root]/Interface/Header/PauseButton\"\n";

struct Journey {
    const char* name;
    std::string script;
    /// The states it checks, each with the ad that must be on screen then.
    std::vector<std::pair<std::string, std::string>> states;
};

std::vector<Journey> Journeys() {
    const std::string play = kPlay, next = kNext, pause = kPause;
    return {
        // The home screen with its bottom banner, asked for 5 s after the screen shows.
        {"home",
         "0 await \"[Root]/PlayButton\"\n+8 sdk views check home\n",
         {{"home", "ad network banner"}}},
        {"completion",
         play + "+0 solve\n+4 sdk views check completion\n",
         {{"completion", "MREC"}}},
        {"pause",
         play + pause +
             "+2 sdk views check pause\n"
             "+1 click \"[PopupManager]/PopupRoot/PopupPause/Content/Settings\"\n"
             "+2 sdk views check settings\n",
         {{"pause", "MREC"}, {"settings", "MREC"}}},
        // The rating panel opens at the start of level 2; a star below five grows it with the
        // feedback box and Submit.
        {"rate",
         play + "+0 solve\n" + next +
             "+3 click \"[Root]/RatePanel/Container/StarRow/Star4\"\n"
             "+2 sdk views check rate\n",
         {{"rate", "ad network banner"}}},
        {"levels",
         play + "+4 click \"[Root]/Interface/Header/LevelsButton\"\n+4 sdk views check levels\n",
         {{"levels", "ad network banner"}}},
        // Four levels, then the bonus offer (the interstitial before it is closed).
        {"bonus",
         play + "+0 solve\n" + next + "+3 tap 270,100\n+1 solve\n" + next + "+1 solve\n" + next +
             "+1 solve\n" + next + "+3 sdk ads close\n+2 sdk views check bonus\n",
         {{"bonus", "MREC"}}},
    };
}

class OcclusionTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OcclusionTest, EveryControlIsClearOfTheAdsAndEverythingElse) {
    const std::string screen = GetParam();
    for (const Journey& journey : Journeys()) {
        SCOPED_TRACE(journey.name);
        TempDir dir;
        WriteText(dir.file("config.json"), kConfig);
        WriteText(dir.file("run.script"), journey.script);
        ProcessResult r =
            RunTug({"--headless", "--screen", screen, "--seconds", "300", "--seed", "5",
                    "--data-dir", dir.file("data"), "--remote-config", dir.file("config.json"),
                    "--script", dir.file("run.script"), "--trace", dir.file("trace")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto trace = TraceLines(dir.file("trace"));
        for (const auto& [state, ad] : journey.states) {
            SCOPED_TRACE(state);
            const nlohmann::json* line = FindLine(trace, "controls", {{"state", state}});
            ASSERT_NE(line, nullptr);
            bool adShown = false;
            for (const auto& a : (*line)["ads"]) adShown = adShown || a["ad"] == ad;
            EXPECT_TRUE(adShown) << ad << " not on screen: " << (*line)["ads"].dump();
            EXPECT_FALSE((*line)["controls"].empty()) << "no control to press";
            for (const auto& c : (*line)["controls"]) {
                EXPECT_TRUE(c["clear"].get<bool>())
                    << c["path"].get<std::string>() << " at " << c["x"] << "," << c["y"] << ": "
                    << c.value("problem", "");
            }
        }
    }
}

TEST(BonusOfferTest, APressOnTheOfferDoesNotReachTheBonusLevelBehindIt) {
    const Journey bonus = Journeys().back();
    TempDir dir;
    WriteText(dir.file("config.json"), kConfig);
    // The bonus level's start button lies behind the offer, under the medium rectangle's row.
    WriteText(
        dir.file("run.script"),
        bonus.script + "+1 tap \"@[Root]/Level Root/Bonus01/StartScreen/StartButton\"\n+2 quit\n");
    ProcessResult r = RunTug({"--headless", "--seconds", "300", "--seed", "5", "--data-dir",
                              dir.file("data"), "--remote-config", dir.file("config.json"),
                              "--script", dir.file("run.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto trace = TraceLines(dir.file("trace"));
    ASSERT_NE(FindLine(trace, "controls", {{"state", "bonus"}}), nullptr);
    double tapAt = -1;
    for (const auto& j : trace) {
        if (j["kind"] == "script" && j.value("command", "") == "tap") tapAt = j["t"];
    }
    ASSERT_GT(tapAt, 0.0);
    // A start press answers with a click and a buzz; behind the offer nothing answers.
    EXPECT_EQ(CountLines(trace, "sound", {{"clip", "click"}}, tapAt, tapAt + 1.0), 0);
    EXPECT_EQ(CountLines(trace, "vibrate", nlohmann::json::object(), tapAt, tapAt + 1.0), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OcclusionTest,
                         ::testing::Values("540x960", "1080x1920", "1080x2340", "1080x2400",
                                           "1536x2048"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace tug::e2e
