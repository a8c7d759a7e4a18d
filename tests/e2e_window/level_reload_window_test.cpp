// `tug --level N --watch` in the real window under Xvfb: a level file saved while the game runs
// is seen in the running game, and a saved file with a problem keeps the last good level running
// with the problem on screen.
//
// The test copies the content to a folder of its own, starts the game on it and edits level 1 on
// disk while the script waits: it waits (await) for an object that only the edited level has,
// then for the holder of the on-screen problems.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

namespace tug::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ColourNear;
using testing::ReadPngFile;

constexpr const char* kCardLook = R"("sortingOrder": 0, "color": "#FFFFFF")";
constexpr const char* kMagentaCard = R"("sortingOrder": 0, "color": "#FF00FF")";
/// The card recoloured, with a misspelt field: the file does not validate.
constexpr const char* kBrokenCard = R"("sortingOrdr": 0, "color": "#00FF00")";
constexpr const char* kCard = R"({"name": "Card", "transform")";

/// Replaces the first `from` of each pair in the file with its `to`, in one save; false when one
/// is not there.
bool Edit(const std::string& file,
          const std::vector<std::pair<std::string, std::string>>& replacements) {
    std::string text = ReadText(file);
    for (const auto& [from, to] : replacements) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) return false;
        text.replace(at, from.size(), to);
    }
    // A new file put in place at once, as an editor saves.
    WriteText(file + ".new", text);
    fs::rename(file + ".new", file);
    return true;
}

/// Waits (real time, bounded) until `file` exists with some bytes.
bool WaitForFile(const std::string& file, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::error_code ec;
        if (fs::file_size(file, ec) > 0 && !ec) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

/// The colour of the level's card at world point (-2, -2.5), on a picture of the whole screen.
Color32 CardColour(const Image& shot) {
    const double perUnit = shot.height / 10.0;  // the camera's half-height is 5
    return shot.At(static_cast<int>(shot.width / 2.0 - 2.0 * perUnit),
                   static_cast<int>(shot.height / 2.0 + 2.5 * perUnit));
}

/// Pixels of the problems' red text in the top band of the screen.
int RedPixelsAtTheTop(const Image& shot) {
    int count = 0;
    for (int y = 0; y < shot.height / 8; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const Color32 c = shot.At(x, y);
            count += c.r > 200 && c.g < 130 && c.b < 130 ? 1 : 0;
        }
    }
    return count;
}

class LevelReloadWindowTest : public testing::DisplayTest<> {};

TEST_F(LevelReloadWindowTest, SavedLevelIsReloadedAndABrokenSaveShowsItsProblems) {
    TempDir dir;
    const fs::path content = fs::path(dir.path()) / "content";
    fs::copy(fs::path(TUG_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    fs::create_directory(dir.file("data"));
    const std::string level = (content / "levels" / "level_01.json").string();
    WriteText(dir.file("run.script"),
              "1 screenshot " + dir.file("before.png") +
                  "\n"
                  "+0 await \"[Root]/Level Root/Level01/StartScreen/Reloaded\" within 30\n"
                  "+0.3 screenshot " +
                  dir.file("changed.png") +
                  "\n"
                  "+0 await \"Level Reload Problems\" within 30\n"
                  "+0.3 screenshot " +
                  dir.file("broken.png") + "\n+0.3 quit\n");
    auto run = std::async(std::launch::async, [&] {
        return RunTug(
            {"--level", "1", "--watch", "--content", content.string(), "--screen", "360x640",
             "--seed", "2", "--data-dir", dir.file("data"), "--script", dir.file("run.script"),
             "--log-file", dir.file("log.txt"), "--seconds", "60"},
            240.0);
    });
    // Bounds, not expectations: a sanitizer build on a busy machine starts slowly.
    ASSERT_TRUE(WaitForFile(dir.file("before.png"), 120)) << "the game did not start";
    ASSERT_TRUE(Edit(level, {{kCard, std::string(R"({"name": "Reloaded"}, )") + kCard},
                             {kCardLook, kMagentaCard}}));
    ASSERT_TRUE(WaitForFile(dir.file("changed.png"), 120)) << ReadText(dir.file("log.txt"));
    ASSERT_TRUE(Edit(level, {{kMagentaCard, kBrokenCard}}));
    const ProcessResult r = run.get();
    ASSERT_EQ(r.exitCode, 0) << r.err << ReadText(dir.file("log.txt"));

    Image before, changed, broken;
    std::string error;
    ASSERT_TRUE(ReadPngFile(dir.file("before.png"), before, error)) << error;
    ASSERT_TRUE(ReadPngFile(dir.file("changed.png"), changed, error)) << error;
    ASSERT_TRUE(ReadPngFile(dir.file("broken.png"), broken, error)) << error;
    EXPECT_TRUE(ColourNear(CardColour(before), {255, 255, 255, 255}, 10));
    EXPECT_TRUE(ColourNear(CardColour(changed), {255, 0, 255, 255}, 10));
    // The last good level runs on, the problem is on the screen and in the log.
    EXPECT_TRUE(ColourNear(CardColour(broken), {255, 0, 255, 255}, 10));
    EXPECT_EQ(RedPixelsAtTheTop(changed), 0);
    EXPECT_GT(RedPixelsAtTheTop(broken), 20);
    EXPECT_NE(ReadText(dir.file("log.txt"))
                  .find("Level not reloaded: levels/level_01.json: Level01/StartScreen/Card"),
              std::string::npos)
        << ReadText(dir.file("log.txt"));
}

}  // namespace
}  // namespace tug::e2e
