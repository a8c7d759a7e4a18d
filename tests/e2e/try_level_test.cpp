// `tug try-level N`: a level's recorded solution played in a fresh data folder, the outcome in
// one line.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/run_process.h"

namespace tug::e2e {
namespace {

// The path starts from the source folder set at build time, so the tests work from any current
// folder.
std::string Fixture(const char* name) {
    return std::string(TUG_SOURCE_DIR) + "/tests/e2e/fixtures/" + name;
}

TEST(TryLevelTest, SaysWhetherTheSolutionWonAndWhyNot) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string line;  // a regular expression for the whole output
    };
    const Case cases[] = {
        {{"1"}, 0, R"(level 1: won at t = [0-9.]+ s \([0-9.]+ s after the start tap\)\n)"},
        {{"1", "--solution", Fixture("level_01_drops_short.script")},
         1,
         "level 1: not won: every step of .*level_01_drops_short.script ran and no win came "
         "within [0-9.]+ s of its last\n"},
        {{"1", "--solution", Fixture("level_01_wrong_object.script")},
         1,
         R"(level 1: not won: .*level_01_wrong_object.script:4: no active object at \[Root\]/Level Root/Level31/Gameplay/Ball \(loaded: level 1, Level01 from levels/level_01.json\)\n)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"try-level"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = RunTug(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        // regex_match has to cover the whole standard output, so an additional line fails the
        // case. In the raw patterns \n is a regex escape and in the plain ones a real newline;
        // both match the line end.
        EXPECT_TRUE(std::regex_match(r.out, std::regex(c.line))) << r.out << r.err;
    }
}

TEST(TryLevelTest, SavesThePicturesOfTheScreenshotSteps) {
    TempDir dir;
    WriteText(dir.file("shots.script"),
              "11 click \"[Root]/PlayButton\"\n"
              "13 tap \"@[Root]/Level Root/Level01/StartScreen/StartButton\"\n"
              "15 screenshot field.png\n"
              "16 drag \"@[Root]/Level Root/Level01/Gameplay/Ball\" to 414,690 over 1.0\n"
              "+4 screenshot\n");
    // A screenshot step with a name is saved under it in the given folder. One without gets a name
    // from the level and its place among the screenshots: level 1, second picture, gives
    // level_01_2.png.
    ProcessResult r = RunTug(
        {"try-level", "1", "--solution", dir.file("shots.script"), "--screenshots", dir.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(ReadText(dir.file("field.png")).empty());
    EXPECT_FALSE(ReadText(dir.file("level_01_2.png")).empty());
}

TEST(TryLevelTest, BadUsageIsOneLineAndCode2) {
    // In turn: no level, a level that is not a number, a malformed screen size, and a level number
    // that is refused. Code 2 keeps these apart from code 1, which means the level was not won.
    const std::vector<std::vector<std::string>> cases = {{"try-level"},
                                                         {"try-level", "x"},
                                                         {"try-level", "1", "--screen", "9"},
                                                         {"try-level", "99"}};
    for (const auto& args : cases) {
        ProcessResult r = RunTug(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_EQ(r.err.rfind("tug: try-level: ", 0), 0u) << r.err;
    }
}

}  // namespace
}  // namespace tug::e2e
