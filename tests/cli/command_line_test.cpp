/*
 * Feeds argument lists to ParseCommandLine and checks both sides of its result: commandLine is set
 * on success, while on failure it is empty and error holds one line for the user. The error texts
 * are compared whole, so a change of wording must be made here too.
 */
#include <gtest/gtest.h>

#include "apps/tug/command_line.h"

namespace tug {
namespace {

TEST(CommandLineTest, ParsesRunOptions) {
    auto r = ParseCommandLine({"--headless", "--seconds", "2.5", "--screen=1080x2340", "--seed",
                               "7", "--data-dir", "/tmp/x", "--script", "a.script"});
    ASSERT_TRUE(r.commandLine) << r.error;
    const RunOptions& o = r.commandLine->run;
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(o.screen->width, 1080);
    EXPECT_EQ(o.screen->height, 2340);
    EXPECT_EQ(*o.seed, 7u);
    EXPECT_EQ(*o.dataDir, "/tmp/x");
    EXPECT_EQ(*o.scriptFile, "a.script");
}

TEST(CommandLineTest, RejectsBadFlagsWithOneClearLine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // A value is taken even when it starts with a dash, so '-1' is refused as a number and not as
    // a missing value. 0x960 has the right shape, but its width is below 64.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (see tug --help)"},
        {{"--seconds"}, "--seconds expects a value"},
        {{"--seconds", "soon"}, "--seconds expects a number of seconds, got 'soon'"},
        {{"--seconds", "-1"}, "--seconds expects a number of seconds, got '-1'"},
        {{"--screen", "540"}, "--screen expects WIDTHxHEIGHT in pixels (64 to 16384), got '540'"},
        {{"--screen", "0x960"},
         "--screen expects WIDTHxHEIGHT in pixels (64 to 16384), got '0x960'"},
        {{"--seed", "x1"}, "--seed expects a whole number, got 'x1'"},
        {{"--data-dir="}, "--data-dir expects a folder"},
    };
    for (const Case& c : cases) {
        auto r = ParseCommandLine(c.args);
        EXPECT_FALSE(r.commandLine) << c.args[0];
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(CommandLineTest, SubcommandsKeepTheirArgumentsAndTakeDataDir) {
    // The option and its value are lifted out from between the subcommand's own arguments, which
    // keep their order: set, KEY, 3.
    auto r = ParseCommandLine({"prefs", "set", "--data-dir", "/d", "KEY", "3"});
    ASSERT_TRUE(r.commandLine);
    EXPECT_EQ(r.commandLine->kind, CommandLine::Kind::Prefs);
    EXPECT_EQ(*r.commandLine->run.dataDir, "/d");
    EXPECT_EQ(r.commandLine->subcommandArgs, (std::vector<std::string>{"set", "KEY", "3"}));
}

}  // namespace
}  // namespace tug
