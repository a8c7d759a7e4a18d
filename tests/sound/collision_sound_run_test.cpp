// The collision sound in the real game, headless, as its trace shows it: level 12's crates rest
// on the ground and on each other without a sound; the top crate lifted and dropped lands with
// exactly one.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/run_process.h"
#include "tests/e2e/trace_lines.h"

namespace tug {
namespace {

using e2e::CountLines;
using e2e::FindLine;

TEST(CollisionSoundRun, ADroppedCrateKnocksOnceAndRestingCratesNever) {
    e2e::TempDir dir;
    const std::string field = "@[Root]/Level Root/Level12/Gameplay/";
    const std::string start = "[Root]/Level Root/Level12/StartScreen/StartButton";
    // 3 s at rest, then the top crate straight up, over to the right, held still, let go.
    e2e::WriteText(dir.file("run.script"),
                   "0 await \"" + start +
                       "\" within 2\n"
                       "+0 tap \"@" +
                       start +
                       "\"\n"
                       "+3 press \"" +
                       field +
                       "Crate3\"\n"
                       "+0.1 move @+-1.55,-1.8\n+0.1 move @+-1.55,-1.1\n+0.1 move @+-1.55,-0.4\n"
                       "+0.1 move @+-1.55,0\n+0.1 move @+-0.9,0\n+0.1 move @+-0.2,0\n"
                       "+0.1 move @+0.3,0\n+1.2 move @+0.3,0\n"
                       "+0.1 release\n+2.5 quit\n");
    e2e::ProcessResult run = e2e::RunTug(
        {"--headless", "--level", "12", "--seed", "3", "--data-dir", dir.path(), "--script",
         dir.file("run.script"), "--trace", dir.file("trace.jsonl"), "--seconds", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto trace = e2e::TraceLines(dir.file("trace.jsonl"));
    const nlohmann::json* tap = FindLine(trace, "script", {{"command", "tap"}});
    const nlohmann::json* release = FindLine(trace, "script", {{"command", "release"}});
    const nlohmann::json* quit = FindLine(trace, "script", {{"command", "quit"}});
    ASSERT_NE(tap, nullptr);
    ASSERT_NE(release, nullptr);
    ASSERT_NE(quit, nullptr);
    const double tapped = (*tap)["t"], released = (*release)["t"], ended = (*quit)["t"];
    const nlohmann::json knock = {{"clip", "knock"}};
    EXPECT_EQ(CountLines(trace, "sound", knock, 0.0, released), 0)
        << "crates laid on the ground and on each other, then lifted, make no sound";
    EXPECT_EQ(CountLines(trace, "sound", knock, released, ended), 1)
        << "the dropped crate lands with one knock";
    EXPECT_GT(released - tapped, 3.0);
}

}  // namespace
}  // namespace tug
