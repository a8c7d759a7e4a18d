// Headless pictures of the in-game interface over a level, at known pixels of a 540 x 960
// screen: the real binary plays the first part of a level's solution and takes a picture, drawn
// off-screen with no display.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"

namespace tug {
namespace {

using e2e::ProcessResult;
using e2e::ReadText;
using e2e::RunTug;
using e2e::TempDir;
using e2e::WriteText;

const Color32 kBackdrop{0x1E, 0x2A, 0x4A, 255};
const Color32 kOrange{0xFF, 0x8A, 0x3D, 255};

struct Probe {
    int x = 0;
    int y = 0;
    Color32 color;
    const char* what = "";
};

struct InterfaceShot {
    const char* name;
    int level = 0;
    double time = 0;  // solution steps before this game time are played, then the picture
    std::vector<Probe> probes;
};

void PrintTo(const InterfaceShot& s, std::ostream* os) {
    *os << s.name;
}

/// The solution's steps before `cut`, comments dropped, with absolute times.
std::string StepsBefore(const std::string& script, double cut) {
    std::ostringstream out;
    std::istringstream in(script);
    std::string line;
    double previous = 0;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string time;
        if (!(words >> time)) continue;
        const double t = time[0] == '+' ? previous + std::stod(time.substr(1)) : std::stod(time);
        previous = t;
        if (t >= cut) break;
        std::string rest;
        std::getline(words, rest);
        out << t << rest << "\n";
    }
    return out.str();
}

class InterfaceShotTest : public ::testing::TestWithParam<InterfaceShot> {};

TEST_P(InterfaceShotTest, PictureShowsTheInterfaceClearOfTheLevel) {
    const InterfaceShot& s = GetParam();
    char file[32];
    std::snprintf(file, sizeof file, "level_%02d.script", s.level);
    const std::string solution = std::string(TUG_SOURCE_DIR) + "/content/solutions/" + file;
    TempDir dir;
    WriteText(dir.file("saveData.json"),
              R"({"HighestLevel":)" + std::to_string(s.level) + R"(,"HighestBonusLevel":0})");
    // The rating prompt has had its one showing, as for any player who got this far.
    ProcessResult prefs =
        RunTug({"prefs", "set", "--int", "done_rate", "2", "--data-dir", dir.path()});
    ASSERT_EQ(prefs.exitCode, 0) << prefs.err;
    const std::string picture = dir.file("shot.png");
    WriteText(dir.file("part.script"), StepsBefore(ReadText(solution), s.time) +
                                           std::to_string(s.time) + " screenshot " + picture +
                                           "\n+0 quit\n");
    ProcessResult r = RunTug({"--headless", "--screen", "540x960", "--seed", "7", "--data-dir",
                              dir.path(), "--script", dir.file("part.script")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Image shot;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(picture, shot, error)) << error;
    for (const Probe& p : s.probes) {
        const Color32 seen = shot.At(p.x, p.y);
        EXPECT_TRUE(testing::ColourNear(seen, p.color, 14))
            << s.name << ": " << p.what << " at (" << p.x << ", " << p.y << ") is "
            << testing::ColourHex(seen) << ", expected " << testing::ColourHex(p.color);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, InterfaceShotTest,
    ::testing::Values(
        // Two crates in the bin: CONTINUE is offered under the header, clear of the crate
        // left on the floor and of the floor beside it.
        InterfaceShot{"continue_level_12",
                      12,
                      27.0,
                      {{200, 170, kOrange, "CONTINUE, left of its label"},
                       {300, 790, kBackdrop, "the floor right of the last crate"}}},
        // Level 11 won: "GREAT!" stands on a band of its own, whatever lies under it.
        InterfaceShot{"great_level_11",
                      11,
                      23.5,
                      {{165, 385, kOrange, "the band, left of GREAT!"},
                       {375, 385, kOrange, "the band, right of GREAT!"}}}),
    [](const ::testing::TestParamInfo<InterfaceShot>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tug
