// The trace names the scenes as they load and unload and the popups as they show and hide.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/e2e/trace_lines.h"

namespace tug::e2e {
namespace {

// The script follows the game instead of a fixed clock: each await holds back the later steps
// until its object is there, and a + time counts from the step before. The popup's Resume button
// is awaited before it is clicked.
TEST(TraceKindsTest, ScenesAndPopupsAsTheyComeAndGo) {
    TempDir dir;
    WriteText(dir.file("run.script"), R"(0 await "[Root]/PlayButton"
+0.5 click "[Root]/PlayButton"
+0 await "[Root]/Level Root/Level01/StartScreen/StartButton"
+0 await "[Root]/Interface/Header/PauseButton"
+0.2 click "[Root]/Interface/Header/PauseButton"
+0 await "[PopupManager]/PopupRoot/PopupPause/Content/Resume"
+0.2 click "[PopupManager]/PopupRoot/PopupPause/Content/Resume"
+1 quit
)");
    ProcessResult r = RunTug({"--headless", "--seed", "1", "--data-dir", dir.file("data"),
                              "--script", dir.file("run.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> seen;
    for (const auto& j : TraceLines(dir.file("trace"))) {
        if (j["kind"] == "scene" || j["kind"] == "popup") {
            // The event and name are read after the kind has matched, since lines of other kinds
            // need not have them.
            seen.push_back(j["kind"].get<std::string>() + " " + j["event"].get<std::string>() +
                           " " + j["name"].get<std::string>());
        }
    }
    // Home and Gameplay are both loaded before Loading is unloaded. The popup hides through the
    // click on Resume.
    const std::vector<std::string> expected = {
        "scene loaded Loading",   "scene loaded Home",     "scene loaded Gameplay",
        "scene unloaded Loading", "popup show PopupPause", "popup hide PopupPause",
    };
    // The size is checked first because the range below would otherwise run past the end. Just the
    // beginning is compared, so later lines are allowed.
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + expected.size()), expected);
}

}  // namespace
}  // namespace tug::e2e
