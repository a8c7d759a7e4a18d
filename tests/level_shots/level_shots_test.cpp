// Window screenshots of levels in the middle of play: the real binary in a window under Xvfb
// plays the first part of a level's solution, then takes a picture, which is read back and
// checked at a few pixels whose colour follows from the level's layout (the backdrop, an object
// at rest, an object the solution has moved). The pictures and the scripts that made them are
// kept in TUG_SHOTS_DIR when that is set, to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

namespace tug {
namespace {

namespace fs = std::filesystem;
using e2e::ProcessResult;
using e2e::ReadText;
using e2e::RunTug;
using e2e::TempDir;
using e2e::WriteText;

const Color32 kBackdrop{0x1E, 0x2A, 0x4A, 255};
const Color32 kWhite{0xFF, 0xFF, 0xFF, 255};
const Color32 kOrange{0xFF, 0x8A, 0x3D, 255};
const Color32 kGreen{0x3D, 0xBE, 0x7A, 255};
const Color32 kDark{0x2B, 0x2B, 0x3A, 255};
/// The fill of the drawings of lids, planks and gates (content/art/bar_*.svg).
const Color32 kGold{0xFF, 0xC2, 0x4B, 255};

/// A point of the 540 x 960 layout and the colour expected there.
struct Probe {
    int x = 0;
    int y = 0;
    Color32 color;
    const char* what = "";
};

struct Shot {
    const char* name;  // "level_19"
    int level = 0;
    double cutTime = 0;  // solution steps before this game time are played, then the picture
    std::vector<Probe> probes;
};

void PrintTo(const Shot& s, std::ostream* os) {
    *os << s.name;
}

// World (x, y) is the point (270 + 96 x, 480 - 96 y) of the 540 x 960 layout, which the
// 450 x 800 window shows scaled by 5/6 (a window that fits the test display).
const std::vector<Shot>& Shots() {
    static const std::vector<Shot> shots = {
        {"level_19",
         19,
         18.0,
         {{20, 60, kBackdrop, "the backdrop"},
          {270, 845, kGreen, "the ground"},
          {164, 480, kWhite, "the shelf"},
          {520, 768, kWhite, "the basket's right wall"},
          {49, 422, kBackdrop, "the tutorial marker, gone at the first press"}}},
        {"level_20",
         20,
         17.5,
         {{20, 60, kBackdrop, "the backdrop"},
          {97, 701, kOrange, "the rocket"},
          {179, 797, kWhite, "the end of the fuse"},
          {424, 365, kWhite, "the shelf"},
          {452, 322, kBackdrop, "the torch's place on the shelf, left"}}},
        {"level_21",
         21,
         19.6,
         {{20, 60, kBackdrop, "the backdrop"},
          {92, 475, kWhite, "the ledge"},
          {284, 512, kGold, "the plank laid over the gap"},
          {366, 528, kWhite, "the landing"},
          {433, 283, kBackdrop, "the plank's place on the rack, left"}}},
        {"level_22",
         22,
         18.0,
         {{20, 60, kBackdrop, "the backdrop"},
          {176, 600, kWhite, "the shaft's wall"},
          {300, 394, kWhite, "the high shelf"},
          {145, 763, kBackdrop, "the ball's place at the foot of the shaft, left"}}},
        {"level_23",
         23,
         18.0,
         {{20, 60, kBackdrop, "the backdrop"},
          {121, 700, kWhite, "the pillar"},
          {270, 538, kDark, "the plank's pivot"},
          {131, 497, kOrange, "a ball resting on the left half"},
          {184, 787, kBackdrop, "the crate's place, left"}}},
    };
    return shots;
}

/// The window's size against the 540 x 960 screen the solutions are written for.
constexpr int kWindowWidth = 450;
constexpr int kWindowHeight = 800;

/// A step's words with every screen point "X,Y" moved from the 540 x 960 screen to the window.
std::string ScalePoints(const std::string& words) {
    static const std::regex point(R"((^|\s)(\d+),(\d+)(?=\s|$))");
    std::string out;
    auto last = words.cbegin();
    for (std::sregex_iterator it(words.begin(), words.end(), point), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        out += m[1].str() + std::to_string(std::stoi(m[2]) * kWindowWidth / 540) + "," +
               std::to_string(std::stoi(m[3]) * kWindowHeight / 960);
        last = m[0].second;
    }
    out.append(last, words.cend());
    return out;
}

/// The solution's steps before `cut` (comments dropped), with absolute times and their screen
/// points moved to the window.
std::string FirstPart(const std::string& script, double cut) {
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
        out << t << ScalePoints(rest) << "\n";
    }
    return out.str();
}

bool Near(Color32 a, Color32 b, int tolerance = 14) {
    return testing::ColourNear(a, b, tolerance);
}

std::string Hex(Color32 c) {
    return testing::ColourHex(c);
}

class LevelShotTest : public testing::DisplayTest<::testing::TestWithParam<Shot>> {};

TEST_P(LevelShotTest, MidPlayPictureShowsTheLevel) {
    const Shot& s = GetParam();
    const fs::path solution =
        fs::path(TUG_SOURCE_DIR) / "content" / "solutions" / (std::string(s.name) + ".script");
    TempDir dir;
    WriteText(dir.file("saveData.json"),
              R"({"HighestLevel":)" + std::to_string(s.level) + R"(,"HighestBonusLevel":0})");
    // The rating prompt has had its one showing, as for any player who got this far.
    ProcessResult prefs =
        RunTug({"prefs", "set", "--int", "done_rate", "2", "--data-dir", dir.path()});
    ASSERT_EQ(prefs.exitCode, 0) << prefs.err;
    const std::string picture = dir.file(std::string(s.name) + ".png");
    std::ostringstream script;
    script << FirstPart(ReadText(solution.string()), s.cutTime) << s.cutTime << " screenshot "
           << picture << "\n+0 quit\n";
    WriteText(dir.file("part.script"), script.str());
    const std::string screen = std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight);
    ProcessResult r = RunTug({"--screen", screen, "--seed", "7", "--data-dir", dir.path(),
                              "--script", dir.file("part.script")},
                             120.0);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (const char* keep = std::getenv("TUG_SHOTS_DIR")) {
        std::error_code ec;
        fs::copy_file(picture, fs::path(keep) / fs::path(picture).filename(),
                      fs::copy_options::overwrite_existing, ec);
        fs::copy_file(dir.file("part.script"), fs::path(keep) / (std::string(s.name) + ".script"),
                      fs::copy_options::overwrite_existing, ec);
    }
    Image shot;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(picture, shot, error)) << error;
    ASSERT_EQ(shot.width, kWindowWidth);
    ASSERT_EQ(shot.height, kWindowHeight);
    for (const Probe& p : s.probes) {
        const Color32 seen = shot.At(p.x * kWindowWidth / 540, p.y * kWindowHeight / 960);
        EXPECT_TRUE(Near(seen, p.color))
            << s.name << ": " << p.what << " at (" << p.x << ", " << p.y << ") is " << Hex(seen)
            << ", expected " << Hex(p.color);
    }
}

std::string NameOf(const ::testing::TestParamInfo<Shot>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelShotTest, ::testing::ValuesIn(Shots()), NameOf);

}  // namespace
}  // namespace tug
