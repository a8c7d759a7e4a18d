// While the no-connection panel is up it is the one thing to press: the level under it takes no
// press. A tap on the level's start object starts the level with the network on, and does
// nothing with the network off.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/run_process.h"

namespace tug::e2e {
namespace {

TEST(NoConnectionPanelTest, TheLevelUnderThePanelTakesNoPress) {
    struct Case {
        const char* network;
        int exitCode;
        const char* error;
    };
    const Case cases[] = {
        {"on", 0, ""},
        {"off", 2, "waited 3 s for [Root]/Level Root/Level01/Gameplay/Ball"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        TempDir dir;
        WriteText(dir.file("run.script"),
                  std::string("0 network ") + c.network +
                      "\n+1 tap \"@[Root]/Level Root/Level01/StartScreen/StartButton\"\n"
                      "+0 await \"[Root]/Level Root/Level01/Gameplay/Ball\" within 3\n+0 quit\n");
        ProcessResult r = RunTug({"--headless", "--level", "1", "--seed", "1", "--data-dir",
                                  dir.file("data"), "--script", dir.file("run.script")});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tug::e2e
