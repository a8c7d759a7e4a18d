/*
 * Runs the real tug binary as a child process and checks its exit code, its printed text and the
 * files it leaves in the data folder. The tests that need stored state give one temporary folder
 * to several runs in turn, so what one process writes is what the next one reads.
 */
#include <gtest/gtest.h>

#include "tests/e2e/run_process.h"

namespace tug::e2e {
namespace {

TEST(HeadlessRunTest, FirstRunCreatesTheStoresAndExitsCleanly) {
    TempDir data;
    ProcessResult r = RunTug({"--headless", "--seconds", "1", "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(data.file("saveData.json")), R"({"HighestLevel":1,"HighestBonusLevel":0})");
    ProcessResult prefs = RunTug({"prefs", "get", "KEY_SETTINGS", "--data-dir", data.path()});
    EXPECT_EQ(prefs.exitCode, 0) << prefs.err;
    EXPECT_EQ(prefs.out, "{\"SOUND\":true,\"MUSIC\":true,\"VIBRATE\":true}\n");
}

TEST(HeadlessRunTest, BadInputIsOneClearLineWithItsExitCode) {
    TempDir dir;
    WriteText(dir.file("bad.script"), "0.5 tap 10,10\n1 jump\n");
    WriteText(dir.file("a-file"), "x");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {{"--bogus"}, 2, "tug: unknown option '--bogus' (see tug --help)\n"},
        {{"--headless", "--script", dir.file("bad.script")},
         2,
         "tug: " + dir.file("bad.script") + ":2: unknown command 'jump'\n"},
        {{"--headless", "--seconds", "1", "--data-dir", dir.file("a-file")},
         1,
         "tug: data folder " + dir.file("a-file") + " is a file, not a folder\n"},
    };
    for (const Case& c : cases) {
        ProcessResult r = RunTug(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(HeadlessRunTest, PrefsCommandEditsTheStoreTheGameReads) {
    TempDir data;
    ASSERT_EQ(RunTug({"--headless", "--seconds", "0.1", "--data-dir", data.path()}).exitCode, 0);
    const std::string musicOff = R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})";
    EXPECT_EQ(
        RunTug({"prefs", "set", "KEY_SETTINGS", musicOff, "--data-dir", data.path()}).exitCode, 0);
    // A second game run between the set and the get shows that starting and quitting the game
    // leaves the edited value in place.
    ASSERT_EQ(RunTug({"--headless", "--seconds", "0.1", "--data-dir", data.path()}).exitCode, 0);
    EXPECT_EQ(RunTug({"prefs", "get", "KEY_SETTINGS", "--data-dir", data.path()}).out,
              musicOff + "\n");
    EXPECT_EQ(RunTug({"prefs", "delete", "KEY_SETTINGS", "--data-dir", data.path()}).exitCode, 0);
    // Asking for a key that is no longer stored is a failure with exit code 1, not an empty line
    // with 0.
    EXPECT_EQ(RunTug({"prefs", "get", "KEY_SETTINGS", "--data-dir", data.path()}).exitCode, 1);
}

}  // namespace
}  // namespace tug::e2e
