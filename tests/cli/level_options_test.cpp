// The command line's level options (--level, --bonus, --watch, --content), the try-level
// subcommand, and what `tug --help` says of them.
#include <gtest/gtest.h>

#include "apps/tug/command_line.h"

namespace tug {
namespace {

// Options take their value as the next argument or after '='. Each result is asserted before it is
// dereferenced, since a refused command line leaves it empty and puts the reason in `error`.
TEST(LevelOptionsTest, ParsesTheLevelToStartIn) {
    ParseResult r = ParseCommandLine({"--level", "17", "--watch", "--content", "/tmp/c"});
    ASSERT_TRUE(r.commandLine) << r.error;
    EXPECT_EQ(r.commandLine->run.startLevel, 17);
    EXPECT_FALSE(r.commandLine->run.startBonus);
    EXPECT_TRUE(r.commandLine->run.watch);
    EXPECT_EQ(r.commandLine->run.contentDir, "/tmp/c");

    r = ParseCommandLine({"--bonus=2"});
    ASSERT_TRUE(r.commandLine) << r.error;
    EXPECT_EQ(r.commandLine->run.startBonus, 2);

    r = ParseCommandLine({"try-level", "5", "--window"});
    ASSERT_TRUE(r.commandLine) << r.error;
    EXPECT_EQ(r.commandLine->kind, CommandLine::Kind::TryLevel);
    // What follows the subcommand's name is handed on as it was typed, including its own --window
    // flag.
    EXPECT_EQ(r.commandLine->subcommandArgs, (std::vector<std::string>{"5", "--window"}));
}

// Covers bad values (0, a word, a negative number, an empty folder), options that exclude each
// other, and --watch without a level to watch.
TEST(LevelOptionsTest, RefusesWhatCannotBeStarted) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--level", "0"}, "--level expects a level number from 1, got '0'"},
        {{"--level", "x"}, "--level expects a level number from 1, got 'x'"},
        {{"--bonus", "-1"}, "--bonus expects a bonus level number from 1, got '-1'"},
        {{"--level", "1", "--bonus", "1"}, "--level and --bonus cannot be used together"},
        {{"--level", "1", "--sandbox", "input"},
         "--level and --bonus cannot be used with --sandbox"},
        {{"--watch"}, "--watch needs --level N or --bonus N (the level to reload)"},
        {{"--content", ""}, "--content expects a folder"},
    };
    // Messages are compared in full, so a change of wording must be made here too. The first
    // argument labels a failure, so each case needs at least one.
    for (const auto& [args, error] : cases) {
        ParseResult r = ParseCommandLine(args);
        EXPECT_FALSE(r.commandLine) << args[0];
        EXPECT_EQ(r.error, error);
    }
}

TEST(LevelOptionsTest, HelpShowsEverySubcommandWithItsArguments) {
    const std::string usage = UsageText();
    // Each entry is searched for as plain text anywhere in the usage, placeholder included:
    // "--level N" is not found if the help writes the argument another way.
    for (const char* line : {"tug validate [DIR] [--reference]", "tug try-level N [--window]",
                             "--level N", "--bonus N", "--watch", "--content DIR"}) {
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tug
