// `tug --level N` and `--bonus N`: a run that starts in a level's start screen, with the saved
// progress left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/e2e/trace_lines.h"

namespace tug::e2e {
namespace {

constexpr const char* kProgress = R"({"HighestLevel":3,"HighestBonusLevel":1})";

struct LevelRun {
    ProcessResult result;
    std::vector<nlohmann::json> trace;
};

/// Runs `args` headless with `script`, from a data folder holding kProgress.
LevelRun RunWith(const TempDir& dir, std::vector<std::string> args, const std::string& script) {
    WriteText(dir.file("saveData.json"), kProgress);
    WriteText(dir.file("run.script"), script);
    args.insert(args.end(),
                {"--headless", "--seed", "3", "--data-dir", dir.path(), "--script",
                 dir.file("run.script"), "--trace", dir.file("trace.jsonl"), "--seconds", "20"});
    LevelRun run;
    run.result = RunTug(args);
    run.trace = TraceLines(dir.file("trace.jsonl"));
    return run;
}

TEST(StartInLevelTest, StartsInTheLevelsStartScreenWithinASecondAndSavesNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* startObject;
    };
    const Case cases[] = {
        {{"--level", "17"}, "[Root]/Level Root/Level17/StartScreen/StartButton"},
        // Past the stored progress, and a bonus level straight from its start screen.
        {{"--bonus", "2"}, "[Root]/Level Root/Bonus02/StartScreen/StartButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir dir;
        LevelRun run = RunWith(
            dir, c.args, std::string("0 await \"") + c.startObject + "\" within 1\n+0 quit\n");
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        const nlohmann::json* quit = FindLine(run.trace, "script", {{"command", "quit"}});
        ASSERT_NE(quit, nullptr);
        EXPECT_LE((*quit)["t"].get<double>(), 1.0);
        EXPECT_EQ(ReadText(dir.file("saveData.json")), kProgress);
        EXPECT_EQ(CountLines(run.trace, "save", nlohmann::json::object()), 0);
        // Neither the home screen nor the rating prompt came (it would store its answer).
        EXPECT_EQ(CountLines(run.trace, "screen", {{"name", "Home"}}), 0);
        EXPECT_EQ(CountLines(run.trace, "pref", {{"key", "done_rate"}}), 0);
    }
}

TEST(StartInLevelTest, TheStartedLevelIsPlayedAndItsWinSaved) {
    TempDir dir;
    // Level 1's solution from its start tap: the level's own gap after the start screen shows.
    LevelRun run =
        RunWith(dir, {"--level", "1"}, R"(2 tap "@[Root]/Level Root/Level01/StartScreen/StartButton"
5 drag "@[Root]/Level Root/Level01/Gameplay/Ball" to 414,690 over 1.0
+6 quit
)");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_NE(FindLine(run.trace, "level_won", {{"level", 1}, {"bonus", false}}), nullptr);
    // Level 1 is below the stored level 3: the progress is unchanged.
    EXPECT_EQ(ReadText(dir.file("saveData.json")), kProgress);
}

TEST(StartInLevelTest, ErrorsSayWhichLevelIsLoaded) {
    struct Case {
        std::vector<std::string> args;
        std::string script;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {{"--level", "3"},
         "1 tap \"@[Root]/Level Root/Level31/StartScreen/StartButton\"\n",
         2,
         ":1: no active object at [Root]/Level Root/Level31/StartScreen/StartButton (loaded: "
         "level 3, Level03 from levels/level_03.json)\n"},
        {{"--level", "41"},
         "+1 quit\n",
         1,
         "tug: there is no level 41: the catalogue has 40 levels\n"},
        {{"--bonus", "9"},
         "+1 quit\n",
         1,
         "tug: there is no bonus level 9: the catalogue has 3 bonus levels\n"},
        {{"--level", "0"}, "", 2, "tug: --level expects a level number from 1, got '0'\n"},
        {{"--watch"}, "", 2, "tug: --watch needs --level N or --bonus N (the level to reload)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        TempDir dir;
        LevelRun run = RunWith(dir, c.args, c.script);
        EXPECT_EQ(run.result.exitCode, c.exitCode);
        EXPECT_NE(run.result.err.find(c.err), std::string::npos) << run.result.err;
        EXPECT_EQ(ReadText(dir.file("saveData.json")), kProgress);
    }
}

}  // namespace
}  // namespace tug::e2e
