// Levels 1 to 3 won in a row from the home screen by the real binary: headless with the trace,
// the saved progress and the analytics file checked afterwards, and in the window under Xvfb
// with a picture of the completion screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

namespace tug::e2e {
namespace {

// Each level: its start object, the moves of its solution, and the next-level button once the
// completion screen is up. The rating panel slides up over level 2's start screen and keeps
// presses on its card from the level; a tap on its backdrop sends it away first.
constexpr const char* kThreeLevels = R"(11 click "[Root]/PlayButton"
13 tap "@[Root]/Level Root/Level01/StartScreen/StartButton"
16 drag "@[Root]/Level Root/Level01/Gameplay/Ball" to 414,690 over 1.0
21 click "[Root]/Interface/ButtonComplete"
22.5 tap 270,150
23.5 tap "@[Root]/Level Root/Level02/StartScreen/StartButton"
26 press "@[Root]/Level Root/Level02/Gameplay/Lid"
+0.3 move 270,518
+0.4 move 184,518
+0.2 move 97,518
+0.6 release
31 click "[Root]/Interface/ButtonComplete"
33 tap "@[Root]/Level Root/Level03/StartScreen/StartButton"
36 drag "@[Root]/Level Root/Level03/Gameplay/Crate" to 424,730 over 0.7
+1.5 drag 270,480 to 330,480 over 0.2
)";

std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    }
    return out;
}

TEST(LevelsWonTest, ThreeLevelsInARowFromTheHomeScreenHeadless) {
    TempDir dir;
    WriteText(dir.file("three.script"), std::string(kThreeLevels) + "44 quit\n");
    ProcessResult r = RunTug({"--headless", "--seed", "3", "--data-dir", dir.path(), "--script",
                              dir.file("three.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::vector<nlohmann::json> won;
    std::vector<std::string> nextPresses;
    for (const auto& j : Lines(ReadText(dir.file("trace")))) {
        if (j["kind"] == "level_won") won.push_back(j);
        if (j["kind"] == "ad_call") nextPresses.push_back(j["placement"]);
    }
    ASSERT_EQ(won.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(won[i]["level"], i + 1);
        EXPECT_EQ(won[i]["bonus"], false);
    }
    EXPECT_EQ(nextPresses, (std::vector<std::string>{"complete_click", "complete_click"}));

    const auto saved = nlohmann::json::parse(ReadText(dir.file("saveData.json")));
    EXPECT_EQ(saved["HighestLevel"], 4);
    EXPECT_EQ(saved["HighestBonusLevel"], 0);

    // Each level started and won once, in play order.
    std::vector<std::string> levelEvents;
    for (const auto& j : Lines(ReadText(dir.file("analytics.jsonl")))) {
        if (j["service"] != "analytics") continue;
        const std::string event = j["event"];
        if (event == "level_start" || event == "level_win") {
            levelEvents.push_back(event + " " + j["params"]["level"].get<std::string>());
        }
    }
    EXPECT_EQ(levelEvents,
              (std::vector<std::string>{"level_start 1", "level_win 1", "level_start 2",
                                        "level_win 2", "level_start 3", "level_win 3"}));
}

class WindowLevelsWonTest : public testing::DisplayTest<> {};

// Points are given on the 540 x 960 layout and scaled to the 450 x 800 window.
Color32 Pixel(const Image& image, int x, int y) {
    return image.At(x * 450 / 540, y * 800 / 960);
}

bool Near(Color32 a, Color32 b, int tolerance = 12) {
    return testing::ColourNear(a, b, tolerance);
}

TEST_F(WindowLevelsWonTest, TheThirdLevelsCompletionScreenInTheRealWindow) {
    TempDir dir;
    WriteText(dir.file("three.script"), std::string(kThreeLevels) + "44 screenshot " +
                                            dir.file("complete.png") + "\n44 quit\n");
    ProcessResult r = RunTug({"--screen", "450x800", "--seed", "3", "--data-dir", dir.path(),
                              "--script", dir.file("three.script")},
                             150.0);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(ReadText(dir.file("saveData.json")))["HighestLevel"], 4);
    Image shot;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(dir.file("complete.png"), shot, error)) << error;
    const Color32 background{0x1E, 0x2A, 0x4A, 255}, orange{0xFF, 0x8A, 0x3D, 255},
        white{255, 255, 255, 255};
    EXPECT_TRUE(Near(Pixel(shot, 10, 950), background)) << "the white has faded";
    EXPECT_TRUE(Near(Pixel(shot, 140, 480), orange)) << "the next-level button";
    EXPECT_TRUE(Near(Pixel(shot, 60, 720), white)) << "the level's card behind it";
    EXPECT_FALSE(Near(Pixel(shot, 270, 290), Color32{0x3D, 0xBE, 0x7A, 255}))
        << "the completion picture has gone";
}

}  // namespace
}  // namespace tug::e2e
