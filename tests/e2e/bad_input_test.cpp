// Bad input to the real binary: one line saying what and where, exit 2 for a usage error and 1
// for a failure at run time, and never a run that goes on as if nothing were wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"

namespace tug::e2e {
namespace {

TEST(BadInputTest, OneLineAndTheRightExitCode) {
    TempDir dir;
    const std::string data = dir.file("data");
    std::filesystem::create_directories(dir.file("a folder"));
    WriteText(dir.file("a file"), "");
    WriteText(dir.file("keys.script"), "0 key f99\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    };
    const Case cases[] = {
        {{"--headless", "--script", dir.file("a folder"), "--data-dir", data},
         2,
         dir.file("a folder") + ": not a script file (a folder)"},
        {{"--headless", "--script", dir.file("keys.script"), "--data-dir", data},
         2,
         dir.file("keys.script") + ":1: unknown key 'f99'"},
        {{"--headless", "--sandbox", "nosuch", "--data-dir", data}, 1, "no sandbox named 'nosuch'"},
        {{"notifications", "--bogus", "--data-dir", data},
         2,
         "notifications takes no option but --data-dir DIR, got '--bogus'"},
        {{"notifications", "--data-dir", dir.file("a file")},
         1,
         "data folder " + dir.file("a file") + " is not a folder"},
        {{"--headless", "--seconds", "1", "--log-file", dir.file("missing/log.txt"), "--data-dir",
          data},
         1,
         "cannot write the log file " + dir.file("missing/log.txt") + ": the folder " +
             dir.file("missing") + " does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1] + " " + c.args[2]);
        ProcessResult r = RunTug(c.args, 30.0);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.err.rfind("tug: " + c.error, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing"))) << "no folder made for the log";
}

// A write killed between its temporary file and the rename leaves the temporary file behind; the
// next start removes it and keeps everything else.
TEST(BadInputTest, TemporaryFilesOfAnUnfinishedWriteGoAtTheNextStart) {
    TempDir dir;
    const std::string data = dir.file("data");
    ASSERT_EQ(RunTug({"--headless", "--seconds", "0.5", "--data-dir", data}).exitCode, 0);
    WriteText(data + "/consent.json.tmp", "{\"half\":");
    WriteText(data + "/notes.txt", "mine");
    ProcessResult r = RunTug({"--headless", "--seconds", "0.5", "--data-dir", data});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(data + "/consent.json.tmp"));
    EXPECT_TRUE(std::filesystem::exists(data + "/notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(data + "/saveData.json"));
}

}  // namespace
}  // namespace tug::e2e
