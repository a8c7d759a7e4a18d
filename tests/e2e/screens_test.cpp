/*
 * Drives the real program from launch to the home screen and on into level 1, and checks it in two
 * ways. Headless runs write a JSON-lines trace, which is filtered by kind and checked for order
 * and times. Window runs save PNG screenshots from a script, and colours are then sampled at
 * points of the layout. Both level 1 tests share the same opening steps and add their own ending.
 * Each run has a fresh data folder and the same seed, and files are read after the process has
 * ended.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>

#include "tests/e2e/run_process.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

namespace tug::e2e {
namespace {

// Keeps the lines of one kind in trace order. A line that is not valid JSON makes parse throw,
// which fails the test.
std::vector<nlohmann::json> TraceOf(const std::string& text, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        if (j["kind"] == kind) out.push_back(j);
    }
    return out;
}

TEST(ScreensTest, HeadlessStartReachesTheHomeScreenAfterTheLoadingBar) {
    TempDir dir;
    ProcessResult r = RunTug({"--headless", "--seconds", "11", "--seed", "3", "--data-dir",
                              dir.path(), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string trace = ReadText(dir.file("trace"));
    std::vector<std::string> logs;
    for (const auto& j : TraceOf(trace, "log")) {
        const std::string text = j["text"];
        if (text.find("has been loaded successfully!") != std::string::npos) logs.push_back(text);
    }
    // Both scenes are loaded behind the loading bar, home first, although the one screen shown in
    // this run is Home.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0],
              "Scene <size=12><color=#00FF20>[HOME]</color></size> has been loaded successfully!");
    EXPECT_EQ(
        logs[1],
        "Scene <size=12><color=#00FF20>[GAMEPLAY]</color></size> has been loaded successfully!");
    auto screens = TraceOf(trace, "screen");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]["name"], "Home");
    // 6 s of bar, a pause of 0.2 to 0.6 s, 0.4 s, 3 s of waiting and half the white transition.
    const double t = screens[0]["t"];
    // The shortest path is 6 + 0.2 + 0.4 + 3 = 9.6 s, and half the transition adds 0.5 s to make
    // 10.1. The longest pause, 0.6 s, makes it 10.5, with two frames of 1/60 s allowed on top.
    EXPECT_GE(t, 10.1 - 1e-3);
    EXPECT_LE(t, 10.5 + 2.0 / 60);
    auto sounds = TraceOf(trace, "sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0]["clip"], "home_song");
    EXPECT_EQ(sounds[0]["t"], screens[0]["t"]);  // the music starts with the home screen
}

class WindowScreensTest : public testing::DisplayTest<> {};

// Points are given on the 540 x 960 layout and scaled to the 450 x 800 window.
Color32 Pixel(const Image& image, int x, int y) {
    // Both axes shrink by 5/6. Multiplying before dividing matters in integers: x = 95 gives 42750
    // / 540 = 79, while 450 / 540 first would give 0.
    return image.At(x * 450 / 540, y * 800 / 960);
}

bool Near(Color32 a, Color32 b, int tolerance = 12) {
    return testing::ColourNear(a, b, tolerance);
}

TEST_F(WindowScreensTest, LoadingAndHomeScreensInTheRealWindow) {
    TempDir dir;
    // The first picture falls inside the 6 s of the bar, the second about a second after the
    // latest home time of 10.53 s. Steps with equal times run in the order written, so the last
    // picture is taken before the quit.
    WriteText(dir.file("shots.script"), "3 screenshot " + dir.file("loading.png") +
                                            "\n11.5 screenshot " + dir.file("home.png") +
                                            "\n11.5 quit\n");
    // The last argument limits the wait for the process in real seconds; the times in the script
    // are game time.
    ProcessResult r = RunTug({"--screen", "450x800", "--seed", "3", "--data-dir", dir.path(),
                              "--script", dir.file("shots.script")},
                             60.0);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Color32 background{0x1E, 0x2A, 0x4A, 255}, green{0x3D, 0xBE, 0x7A, 255},
        white{255, 255, 255, 255};
    Image loading, home;
    std::string error;
    // These stop the test on a missing or unreadable picture, before any pixel is sampled from it.
    ASSERT_TRUE(testing::ReadPngFile(dir.file("loading.png"), loading, error)) << error;
    ASSERT_TRUE(testing::ReadPngFile(dir.file("home.png"), home, error)) << error;
    ASSERT_EQ(loading.width, 450);
    ASSERT_EQ(loading.height, 800);
    EXPECT_TRUE(Near(Pixel(loading, 10, 10), background));
    // At 3 s of 6 s the bar should be partly filled, so a point near its left end is green and one
    // near its right end is not.
    EXPECT_TRUE(Near(Pixel(loading, 95, 630), green));    // the bar has begun to fill
    EXPECT_FALSE(Near(Pixel(loading, 440, 630), green));  // but is not full
    EXPECT_TRUE(Near(Pixel(home, 10, 950), background));
    EXPECT_TRUE(Near(Pixel(home, 200, 720), green));  // the play button
    // White at either point is enough to pass.
    EXPECT_TRUE(Near(Pixel(home, 270, 740), white) || Near(Pixel(home, 250, 720), white));
}

// From the home screen into level 1: start it, drag the ball over the basket and let it drop in.
constexpr const char* kLevelOneScript = R"(11 click "[Root]/PlayButton"
13 tap "@[Root]/Level Root/Level01/StartScreen/StartButton"
16 drag "@[Root]/Level Root/Level01/Gameplay/Ball" to 414,690 over 1.0
)";

// The fixed times rest on the loading time: the click at 11 s comes after the latest home time of
// about 10.53 s. The drag runs from 16 s to 17 s and leaves 2 s before the quit. A longer loading
// phase would need later steps here.
TEST(ScreensTest, HeadlessScriptStartsLevelOneAndDragsTheBall) {
    TempDir dir;
    WriteText(dir.file("level1.script"), std::string(kLevelOneScript) + "19 quit\n");
    ProcessResult r = RunTug({"--headless", "--seed", "3", "--data-dir", dir.path(), "--script",
                              dir.file("level1.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string trace = ReadText(dir.file("trace"));
    auto screens = TraceOf(trace, "screen");
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[1]["name"], "Gameplay");
    auto analytics = TraceOf(trace, "analytics");
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics[0]["event"], "level_start");
    // The click on the play button adds no input line, because it reaches the button without
    // pointer events.
    EXPECT_EQ(TraceOf(trace, "input").size(), 4u);  // the tap and the drag, down and up each
}

// The picture is taken 2 s after the drag ends, which gives the ball time to fall and come to
// rest.
TEST_F(WindowScreensTest, LevelOnePlayingInTheRealWindow) {
    TempDir dir;
    WriteText(dir.file("level1.script"), std::string(kLevelOneScript) + "19 screenshot " +
                                             dir.file("level1.png") + "\n19 quit\n");
    ProcessResult r = RunTug({"--screen", "450x800", "--seed", "3", "--data-dir", dir.path(),
                              "--script", dir.file("level1.script")},
                             90.0);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Image shot;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(dir.file("level1.png"), shot, error)) << error;
    const Color32 orange{0xFF, 0x8A, 0x3D, 255}, green{0x3D, 0xBE, 0x7A, 255};
    // The ball sits in the basket: its drawing's orange fill (around its seam and highlight).
    int ballPixels = 0;
    // The square is 21 x 21 = 441 layout points around (444, 780), below and to the right of the
    // drop point (414, 690). After scaling, some neighbours share a pixel (438 and 439 both give
    // 365), so this counts samples, not distinct pixels. The threshold of 100 is under a quarter
    // of them.
    for (int y = 770; y <= 790; ++y) {
        for (int x = 434; x <= 454; ++x) ballPixels += Near(Pixel(shot, x, y), orange) ? 1 : 0;
    }
    EXPECT_GT(ballPixels, 100);
    EXPECT_TRUE(Near(Pixel(shot, 270, 840), green));  // on the ground
}

}  // namespace
}  // namespace tug::e2e
