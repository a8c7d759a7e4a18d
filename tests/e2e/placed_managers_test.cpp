// The empty managers that only hold their place in the scenes are there: FlashManager in the
// loading scene from the first frame, HomeManager in the home scene once it is loaded.
#include <gtest/gtest.h>

#include "tests/e2e/run_process.h"

namespace tug::e2e {
namespace {

TEST(PlacedManagersTest, FlashAndHomeManagersAreInTheShippedScenes) {
    TempDir dir;
    WriteText(dir.file("managers.script"),
              "0 await FlashManager within 1\n+0 await HomeManager within 20\n+0 quit\n");
    ProcessResult r =
        RunTug({"--headless", "--data-dir", dir.path(), "--script", dir.file("managers.script")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
}  // namespace tug::e2e
