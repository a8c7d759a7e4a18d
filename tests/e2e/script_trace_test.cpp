/*
 * Plays a short script in the input sandbox without a window and checks, frame by frame, what the
 * commands caused. The trace is reduced to strings that start with the frame number, so one
 * comparison covers order, timing and completeness.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>

#include "tests/e2e/run_process.h"

namespace tug::e2e {
namespace {

// The trace lines of the kinds a script test cares about, as "frame kind text".
std::vector<std::string> Observed(const std::string& trace) {
    std::vector<std::string> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        const std::string kind = j["kind"];
        std::string what;
        if (kind == "script") what = j["command"].get<std::string>();
        if (kind == "input") what = j["event"].get<std::string>();
        // The headless start-up message is left out. Like a line of any other kind, it leaves the
        // text empty and is skipped below.
        if (kind == "log" && j["text"].get<std::string>().rfind("Running headless", 0) != 0)
            what = j["text"].get<std::string>();
        if (!what.empty())
            out.push_back(std::to_string(j["frame"].get<int>()) + " " + kind + " " + what);
    }
    return out;
}

TEST(ScriptTraceTest, TapDragAndClickInTheInputSandbox) {
    TempDir dir;
    WriteText(dir.file("run.script"), R"(0.5 tap @Box
1.0 drag @Box to 270,100 over 0.5
2.0 click Canvas/Ping
2.5 screenshot
2.5 quit
)");
    ProcessResult r = RunTug({"--headless", "--sandbox", "input", "--data-dir", dir.path(),
                              "--script", dir.file("run.script"), "--trace", dir.file("trace"),
                              "--screenshot", dir.file("shot.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // At 60 frames per second 0.5 s is frame 30. The box logs a pointer event one frame after it
    // is sent. A tap is released on the next frame, with 0 drag ticks; the drag of 0.5 s gives 30
    // ticks between down at 60 and up at 91. The click logs in its own frame with no input lines.
    // The screenshot is saved on frame 151, although the quit is already issued on 150.
    const std::vector<std::string> expected = {
        "30 script tap",
        "30 input down",
        "31 log box: down",
        "31 input up",
        "32 log box: up after 0 drag ticks",
        "60 script drag",
        "60 input down",
        "61 log box: down",
        "91 input up",
        "92 log box: up after 30 drag ticks",
        "120 script click",
        "120 log button: ping",
        "150 script screenshot",
        "150 script quit",
        "151 log RENDER: screenshot of frame 151 saved to " + dir.file("shot.png") +
            " (frames read back: 1)",
    };
    EXPECT_EQ(Observed(ReadText(dir.file("trace"))), expected);
    // Bytes 1 to 3 of a PNG file are the letters PNG.
    EXPECT_EQ(ReadText(dir.file("shot.png")).substr(1, 3), "PNG");
}

}  // namespace
}  // namespace tug::e2e
