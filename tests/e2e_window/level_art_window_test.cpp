// Each level's piece to drag is a drawing, in the real window at 1080 x 2340 under Xvfb: inside
// the piece's rectangle the picture shows its drawing's outline, its fill and its light highlight,
// where a flat shape would show one colour. (Level 26's arrow and level 30's zip are still made of
// shapes.)
//
// Each level starts with --level N (or --bonus N); once the field is shown two level points and
// then the piece are pressed, so that the trace's "down" lines give the level's scale and the
// piece's place in the window's pixels, and the picture is taken. The runs go one after another:
// a game whose window is behind another's is in the background.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

namespace tug::e2e {
namespace {

/// Seconds from the start tap to the field being shown and settled.
constexpr double kFieldShown = 2.2;

// The drawings' outline and fill colours (content/art/*.svg).
constexpr Color32 kBallLine{0x5C, 0x24, 0x08, 255}, kBallFill{0xFF, 0x8A, 0x3D, 255};
constexpr Color32 kCrateLine{0x5A, 0x32, 0x10, 255}, kCrateFill{0xF2, 0xA9, 0x3B, 255};
constexpr Color32 kBarLine{0x5A, 0x3A, 0x0A, 255}, kBarFill{0xFF, 0xC2, 0x4B, 255};
constexpr Color32 kRedLine{0x4A, 0x10, 0x10, 255}, kMagnetFill{0xFF, 0x5A, 0x4F, 255};
constexpr Color32 kGreenLine{0x1F, 0x52, 0x12, 255};
constexpr Color32 kSteelLine{0x35, 0x2A, 0x2A, 255};

struct Piece {
    bool bonus;
    int level;
    const char* path;      // below the level's Gameplay
    double width, height;  // the sprite's size in level units
    Color32 outline, fill;
};

const Piece kPieces[] = {
    {false, 1, "Ball", 0.7, 0.7, kBallLine, kBallFill},
    {false, 2, "Lid", 1.3, 0.2, kBarLine, kBarFill},
    {false, 3, "Crate", 1.9, 0.9, kCrateLine, kCrateFill},
    {false, 4, "Ball", 0.7, 0.7, kBallLine, kBallFill},
    {false, 5, "Prop", 0.4, 2.86, kBarLine, kBarFill},
    {false, 6, "Gate", 0.2, 1.1, kBarLine, kBarFill},
    {false, 7, "Box/Hub", 0.24, 0.24, kBallLine, kBallFill},
    {false, 8, "Crate", 0.7, 0.7, kCrateLine, kCrateFill},
    {false, 9, "Magnet", 0.5, 0.5, kRedLine, kMagnetFill},
    {false, 10, "Cow/Head", 0.45, 0.4, {0x2A, 0x22, 0x30, 255}, {0xF7, 0xA6, 0xB8, 255}},
    {false, 11, "Ball", 0.5, 0.5, kBallLine, kBallFill},
    {false, 12, "Crate1", 0.7, 0.7, kCrateLine, kCrateFill},
    {false, 13, "Weight", 0.7, 0.7, kCrateLine, kCrateFill},
    {false, 14, "Crate", 0.7, 0.7, kCrateLine, kCrateFill},
    {false, 15, "Tray", 1.0, 0.24, kBarLine, kBarFill},
    {false, 16, "Anvil", 0.7, 0.5, kSteelLine, {0xB8, 0xC2, 0xD8, 255}},
    {false, 17, "Gate", 0.18, 2.0, kBarLine, kBarFill},
    {false, 18, "Roof", 2.0, 0.14, kBarLine, kBarFill},
    {false, 19, "Domino1", 0.16, 1.0, kBarLine, kBarFill},
    {false, 20, "Torch", 0.2, 0.7, {0x4A, 0x2A, 0x10, 255}, {0xD9, 0x92, 0x4A, 255}},
    {false, 21, "Plank", 1.9, 0.14, kBarLine, kBarFill},
    {false, 22, "Lift", 1.2, 0.16, kBarLine, kBarFill},
    {false, 23, "Crate", 0.6, 0.6, kCrateLine, kCrateFill},
    {false, 24, "Ball", 0.5, 0.5, kBallLine, kBallFill},
    {false, 25, "Weight", 0.7, 0.7, kSteelLine, {0xA7, 0xB0, 0xC4, 255}},
    {false, 27, "Lid", 1.0, 0.16, kBarLine, kBarFill},
    {false, 28, "Leaves", 0.6, 0.6, kGreenLine, {0x6C, 0xCB, 0x45, 255}},
    {false, 29, "Valve", 0.6, 0.6, kRedLine, {0xE2, 0x4B, 0x4B, 255}},
    {false, 31, "Lid", 2.0, 0.3, kBarLine, kBarFill},
    {false, 32, "Magnet", 0.5, 0.5, kRedLine, kMagnetFill},
    {false, 33, "Crate", 0.5, 0.8, kCrateLine, kCrateFill},
    {false, 34, "Magnet", 0.5, 0.5, kRedLine, kMagnetFill},
    {false, 35, "Tray", 1.0, 0.24, kBarLine, kBarFill},
    {false, 36, "Prop", 0.4, 2.86, kBarLine, kBarFill},
    {false, 37, "Lid", 2.0, 0.3, kBarLine, kBarFill},
    {false, 38, "Lid", 1.4, 0.14, kBarLine, kBarFill},
    {false, 39, "Magnet", 0.5, 0.5, kRedLine, kMagnetFill},
    {false, 40, "Lid", 1.6, 0.3, kBarLine, kBarFill},
    {true, 1, "Cage", 2.2, 1.2, kBarLine, kBarFill},
    {true, 2, "Plug", 0.6, 0.6, kRedLine, {0xF0, 0x6A, 0x4A, 255}},
    {true, 3, "Ball", 0.6, 0.6, kBallLine, kBallFill},
};

struct LevelRun {
    Image picture;
    std::vector<std::pair<double, double>> downs;  // window pixels
    std::string error;
};

std::string Name(const Piece& p) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d", p.bonus ? "Bonus" : "Level", p.level);
    return name;
}

LevelRun PlayLevel(const Piece& p) {
    LevelRun run;
    TempDir dir;
    const std::string level = "[Root]/Level Root/" + Name(p);
    const std::string start = level + "/StartScreen/StartButton";
    std::ostringstream script;
    script << "0 await \"" << start << "\" within 10\n"
           << "+0 tap \"@" << start << "\"\n";
    // Two level points, pressed and moved off before the release so that nothing is clicked.
    script << "+" << kFieldShown << " move 1,1\n";
    for (const char* point : {"@+0,0", "@+1,0"}) {
        script << "+0.1 press \"" << point << "\"\n+0.05 move 1,1\n+0.05 release\n";
    }
    // Level 1's ball is pressed and let go where it is first: that sends away the tutorial
    // marker, which would cover it in the picture. Other pieces are left as they lie (a press
    // sets a trapdoor's lid swinging). Each piece is pressed right after the picture: where it
    // is then is where it was drawn.
    const std::string piece = "\"@" + level + "/Gameplay/" + p.path + "\"";
    if (!p.bonus && p.level == 1) script << "+0.1 press " << piece << "\n+0.05 release\n";
    script << "+0.3 screenshot " << dir.file("level.png") << "\n"
           << "+0 press " << piece << "\n+0.05 release\n";
    script << "+0.1 quit\n";
    WriteText(dir.file("run.script"), script.str());
    // The rating prompt has had its showing, so level 2's start screen is clear.
    ProcessResult prefs =
        RunTug({"prefs", "set", "--int", "done_rate", "2", "--data-dir", dir.path()});
    if (prefs.exitCode != 0) {
        run.error = "prefs: " + prefs.err;
        return run;
    }
    ProcessResult r =
        RunTug({"--screen", "1080x2340", p.bonus ? "--bonus" : "--level", std::to_string(p.level),
                "--seed", "5", "--data-dir", dir.path(), "--script", dir.file("run.script"),
                "--trace", dir.file("trace.jsonl")},
               60.0);
    if (r.exitCode != 0) {
        run.error = Name(p) + ": " + r.err;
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
        if (started) run.downs.emplace_back(j.value("x", 0.0), j.value("y", 0.0));
        started = true;
    }
    return run;
}

bool Light(Color32 c) {
    return c.r >= 180 && c.g >= 180 && c.b >= 180;
}

class LevelArtWindowTest : public testing::DisplayTest<> {};

TEST_F(LevelArtWindowTest, EveryPieceToDragIsDrawnWithOutlineFillAndHighlight) {
    std::vector<LevelRun> runs;
    for (const Piece& p : kPieces) runs.push_back(PlayLevel(p));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Piece& p = kPieces[i];
        const LevelRun& run = runs[i];
        const std::size_t presses = !p.bonus && p.level == 1 ? 4u : 3u;
        if (!run.error.empty() || run.downs.size() != presses) {
            ADD_FAILURE() << Name(p) << ": " << run.error << " (" << run.downs.size()
                          << " presses traced)";
            continue;
        }
        const double scale = std::hypot(run.downs[1].first - run.downs[0].first,
                                        run.downs[1].second - run.downs[0].second);
        ASSERT_GT(scale, 10.0) << Name(p) << ": pixels per level unit";
        // The inner part of the piece's rectangle, where only the piece is drawn.
        const double cx = run.downs.back().first, cy = run.downs.back().second;
        const int hx = static_cast<int>(0.45 * p.width * scale);
        const int hy = static_cast<int>(0.45 * p.height * scale);
        int outline = 0, fill = 0, light = 0;
        for (int y = static_cast<int>(cy) - hy; y <= static_cast<int>(cy) + hy; ++y) {
            for (int x = static_cast<int>(cx) - hx; x <= static_cast<int>(cx) + hx; ++x) {
                const Color32 c = run.picture.At(x, y);
                outline += testing::ColourNear(c, p.outline, 40) ? 1 : 0;
                fill += testing::ColourNear(c, p.fill, 30) ? 1 : 0;
                light += Light(c) ? 1 : 0;
            }
        }
        const std::string where =
            Name(p) + "/Gameplay/" + p.path + " at " + std::to_string(static_cast<int>(cx)) + "," +
            std::to_string(static_cast<int>(cy)) + " centre " +
            testing::ColourHex(run.picture.At(static_cast<int>(cx), static_cast<int>(cy)));
        EXPECT_GT(outline, 0) << where << ": no pixel of the outline "
                              << testing::ColourHex(p.outline);
        EXPECT_GT(fill, 0) << where << ": no pixel of the fill " << testing::ColourHex(p.fill);
        EXPECT_GT(light, 0) << where << ": no pixel of the highlight";
    }
}

}  // namespace
}  // namespace tug::e2e
