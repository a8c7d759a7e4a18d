// Screenshots of headless runs: the real picture of the game, drawn off-screen with no display,
// read back only for the frames a script's screenshot steps ask for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "tests/e2e/run_process.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"

namespace tug::e2e {
namespace {

class HeadlessScreenshotTest : public ::testing::Test {
  protected:
    // Headless runs need no X server: the child runs without DISPLAY.
    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY")) savedDisplay_ = display;
        unsetenv("DISPLAY");
    }
    void TearDown() override {
        if (savedDisplay_) setenv("DISPLAY", savedDisplay_->c_str(), 1);
    }

    /// Runs `script` headless on a 450 x 800 screen; the trace goes to dir's "trace".
    ProcessResult Run(const std::string& script) {
        WriteText(dir.file("shots.script"), script);
        return RunTug({"--headless", "--screen", "450x800", "--seed", "3", "--data-dir", dir.path(),
                       "--script", dir.file("shots.script"), "--trace", dir.file("trace")});
    }

    /// The texts of the trace's log lines that contain `part`.
    std::vector<std::string> LogLines(const std::string& part) const {
        std::vector<std::string> out;
        std::istringstream in(ReadText(dir.file("trace")));
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line);
            if (j["kind"] != "log") continue;
            const std::string text = j["text"];
            if (text.find(part) != std::string::npos) out.push_back(text);
        }
        return out;
    }

    Image Picture(const std::string& name) const {
        Image image;
        std::string error;
        EXPECT_TRUE(testing::ReadPngFile(dir.file(name), image, error)) << error;
        return image;
    }

    TempDir dir;

  private:
    std::optional<std::string> savedDisplay_;
};

// Points are given on the 540 x 960 layout and scaled to the 450 x 800 screen.
Color32 Pixel(const Image& image, int x, int y) {
    return image.At(x * 450 / 540, y * 800 / 960);
}

bool Near(Color32 a, Color32 b) {
    return testing::ColourNear(a, b, 12);
}

const Color32 kBackground{0x1E, 0x2A, 0x4A, 255};
const Color32 kGreen{0x3D, 0xBE, 0x7A, 255};
const Color32 kWhite{255, 255, 255, 255};

// The same points as the window test of these screens (tests/e2e/screens_test.cpp).
TEST_F(HeadlessScreenshotTest, LoadingAndHomeScreensAreThePicturesTheWindowShows) {
    ProcessResult r = Run("3 screenshot " + dir.file("loading.png") + "\n11.5 screenshot " +
                          dir.file("home.png") + "\n11.5 quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Image loading = Picture("loading.png");
    const Image home = Picture("home.png");
    ASSERT_EQ(loading.width, 450);
    ASSERT_EQ(loading.height, 800);
    EXPECT_TRUE(Near(Pixel(loading, 10, 10), kBackground));
    EXPECT_TRUE(Near(Pixel(loading, 95, 630), kGreen));    // the bar has begun to fill
    EXPECT_FALSE(Near(Pixel(loading, 440, 630), kGreen));  // but is not full
    EXPECT_TRUE(Near(Pixel(home, 10, 950), kBackground));
    EXPECT_TRUE(Near(Pixel(home, 200, 720), kGreen));  // the play button
    EXPECT_TRUE(Near(Pixel(home, 270, 740), kWhite) || Near(Pixel(home, 250, 720), kWhite));
}

TEST_F(HeadlessScreenshotTest, AStepAtTimeZeroTakesTheFirstFrame) {
    ProcessResult r = Run("0 screenshot " + dir.file("first.png") + "\n+0 quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Image first = Picture("first.png");
    ASSERT_EQ(first.width, 450);
    EXPECT_TRUE(Near(Pixel(first, 10, 10), kBackground));
    EXPECT_EQ(LogLines("RENDER: screenshot of frame 1 saved").size(), 1u);
}

TEST_F(HeadlessScreenshotTest, OnlyTheFramesOfScreenshotStepsAreReadBack) {
    ProcessResult r =
        Run("1 screenshot " + dir.file("a.png") + "\n3 screenshot " + dir.file("b.png") +
            "\n+0 screenshot " + dir.file("c.png") + "\n4 quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // About 240 frames ran; two of them were read back, one per time with screenshots.
    const std::vector<std::string> saved = LogLines("RENDER: screenshot of frame");
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_NE(saved[0].find("(frames read back: 1)"), std::string::npos) << saved[0];
    EXPECT_NE(saved[1].find("(frames read back: 2)"), std::string::npos) << saved[1];
    EXPECT_NE(saved[2].find("(frames read back: 2)"), std::string::npos) << saved[2];
    EXPECT_EQ(Picture("b.png").pixels, Picture("c.png").pixels);
}

TEST_F(HeadlessScreenshotTest, AScreenshotThatCannotBeTakenStopsTheRunWithItsLine) {
    struct Case {
        const char* what;
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"into a folder that does not exist",
         "1 screenshot " + dir.file("none/shot.png") + "\n2 quit\n",
         "shots.script:1: cannot save the screenshot " + dir.file("none/shot.png") +
             ": the folder " + dir.file("none") + " does not exist"},
        {"in the background", "1 background\n2 screenshot " + dir.file("bg.png") + "\n3 quit\n",
         "shots.script:2: screenshot in the background"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessResult r = Run(c.script);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tug::e2e
