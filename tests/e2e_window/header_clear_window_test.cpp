// The in-game header never covers a level: in the real window under Xvfb, on every phone shape,
// the highest pieces of levels 17, 18, 26 and 30 (the tank, the pipe, the balloon, the line) are
// drawn where the level puts them, and none of those points lies on a header control.
//
// Each run starts in the level (--level N), takes the picture once the field is shown, and then
// presses each piece's point and each header control, without releasing on it, so that the trace's
// "down" lines give their places on the screen as the game itself computes them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

namespace tug::e2e {
namespace {

constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kOrange{0xFF, 0x8A, 0x3D, 255};
/// The fill of the drawings of lids, planks and gates (content/art/bar_*.svg).
constexpr Color32 kGold{0xFF, 0xC2, 0x4B, 255};
constexpr Color32 kBackground{0x1E, 0x2A, 0x4A, 255};
/// Seconds from the start tap to the field being shown and settled.
constexpr double kFieldShown = 2.5;

struct Piece {
    const char* name;
    double x, y;  // a point inside it, in the level's units
    Color32 colour;
};

struct LevelCase {
    int level;
    std::vector<Piece> pieces;
};

const LevelCase kLevels[] = {
    {17, {{"the tank's back", -2.72, 2.75, kWhite}, {"the gate", -0.75, 2.6, kGold}}},
    {18,
     {{"the pipe's left end", -2.6, 2.85, kWhite}, {"the pipe's right end", -0.8, 2.85, kWhite}}},
    {26, {{"the balloon", 0.0, 3.6, kOrange}, {"the balloon's side", 0.3, 3.4, kOrange}}},
    {30, {{"the line's left end", -2.6, 2.8, kWhite}, {"the line's right end", 2.6, 2.8, kWhite}}},
};

const char* const kHeaderControls[] = {"BackButton", "ReplayButton", "HintButton", "SkipButton"};

struct Shape {
    const char* name;
    int width, height;
};

void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

const Shape kShapes[] = {{"540x960", 540, 960},
                         {"1080x1920", 1080, 1920},
                         {"1080x2340", 1080, 2340},
                         {"1080x2400", 1080, 2400},
                         {"1536x2048", 1536, 2048}};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y, int margin) const {
        return x >= left - margin && x <= right + margin && y >= top - margin &&
               y <= bottom + margin;
    }
};

bool IsBackdrop(Color32 c) {
    return testing::ColourNear(c, kBackground, 10) || (c.r < 12 && c.g < 12 && c.b < 12);
}

/// The extent of the control drawn around `(x, y)`: from there to the backdrop in each direction.
Box ControlBox(const Image& picture, int x, int y) {
    auto reach = [&](int dx, int dy) {
        int steps = 0;
        while (steps < picture.width && !IsBackdrop(picture.At(x + dx * steps, y + dy * steps)) &&
               x + dx * steps >= 0 && y + dy * steps >= 0 && x + dx * steps < picture.width &&
               y + dy * steps < picture.height) {
            ++steps;
        }
        return steps;
    };
    return {x - reach(-1, 0), y - reach(0, -1), x + reach(1, 0), y + reach(0, 1)};
}

struct LevelRun {
    Image picture;
    std::vector<std::pair<double, double>> downs;  // in the window's pixels
    std::string error;
};

LevelRun PlayLevel(const Shape& shape, const LevelCase& c) {
    LevelRun run;
    TempDir dir;
    char level[16];
    std::snprintf(level, sizeof level, "Level%02d", c.level);
    const std::string start =
        std::string("[Root]/Level Root/") + level + "/StartScreen/StartButton";
    std::ostringstream script;
    script << "0 await \"" << start << "\" within 10\n"
           << "+0 tap \"@" << start << "\"\n"
           << "+" << kFieldShown << " screenshot " << dir.file("level.png") << "\n";
    // Pressed and moved off before the release, so nothing is clicked or dragged on.
    auto pressAt = [&script](const std::string& target) {
        script << "+0.1 press \"" << target << "\"\n+0.05 move 1,1\n+0.05 release\n";
    };
    for (const Piece& p : c.pieces) pressAt("@+" + std::to_string(p.x) + "," + std::to_string(p.y));
    for (const char* control : kHeaderControls) {
        pressAt(std::string("@[Root]/Interface/HeaderIngame/") + control);
    }
    script << "+0.1 quit\n";
    WriteText(dir.file("run.script"), script.str());
    const std::string screen = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    ProcessResult r =
        RunTug({"--screen", screen, "--level", std::to_string(c.level), "--seed", "5", "--data-dir",
                dir.path(), "--script", dir.file("run.script"), "--trace", dir.file("trace.jsonl")},
               60.0);
    if (r.exitCode != 0) {
        run.error = "level " + std::to_string(c.level) + ": " + r.err;
        return run;
    }
    if (!testing::ReadPngFile(dir.file("level.png"), run.picture, run.error)) return run;
    std::istringstream trace(ReadText(dir.file("trace.jsonl")));
    std::string line;
    bool started = false;  // the first down is the start tap
    while (std::getline(trace, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || j.value("kind", "") != "input" || j.value("event", "") != "down")
            continue;
        if (!started) {
            started = true;
            continue;
        }
        run.downs.emplace_back(j.value("x", 0.0), j.value("y", 0.0));
    }
    return run;
}

class HeaderClearWindowTest : public testing::DisplayTest<::testing::TestWithParam<Shape>> {};

TEST_P(HeaderClearWindowTest, NoLevelPieceLiesUnderTheHeader) {
    const Shape& shape = GetParam();
    std::vector<std::future<LevelRun>> runs;
    for (const LevelCase& c : kLevels) {
        runs.push_back(
            std::async(std::launch::deferred, [&shape, &c] { return PlayLevel(shape, c); }));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const LevelCase& c = kLevels[i];
        LevelRun run = runs[i].get();
        ASSERT_TRUE(run.error.empty()) << run.error;
        const std::size_t expected = c.pieces.size() + std::size(kHeaderControls);
        ASSERT_EQ(run.downs.size(), expected) << "level " << c.level;
        // A window taller than the desktop is smaller than the phone's screen; the game's pixels,
        // its trace's and its picture's are the window's.
        auto onPicture = [](std::pair<double, double> p) {
            return std::pair<int, int>{static_cast<int>(std::lround(p.first)),
                                       static_cast<int>(std::lround(p.second))};
        };
        std::vector<Box> controls;
        for (std::size_t k = 0; k < std::size(kHeaderControls); ++k) {
            const auto [x, y] = onPicture(run.downs[c.pieces.size() + k]);
            ASSERT_FALSE(IsBackdrop(run.picture.At(x, y)))
                << kHeaderControls[k] << " is not drawn in level " << c.level;
            controls.push_back(ControlBox(run.picture, x, y));
        }
        for (std::size_t k = 0; k < c.pieces.size(); ++k) {
            const Piece& piece = c.pieces[k];
            const auto [x, y] = onPicture(run.downs[k]);
            const Color32 got = run.picture.At(x, y);
            EXPECT_TRUE(testing::ColourNear(got, piece.colour, 40))
                << "level " << c.level << ": " << piece.name << " at " << x << "," << y << " shows "
                << testing::ColourHex(got);
            for (std::size_t b = 0; b < controls.size(); ++b) {
                EXPECT_FALSE(controls[b].Contains(x, y, 2))
                    << "level " << c.level << ": " << piece.name << " at " << x << "," << y
                    << " lies under " << kHeaderControls[b];
            }
        }
    }
}

std::string NameOf(const ::testing::TestParamInfo<Shape>& info) {
    return std::string("Screen") + info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Phones, HeaderClearWindowTest, ::testing::ValuesIn(kShapes), NameOf);

}  // namespace
}  // namespace tug::e2e
