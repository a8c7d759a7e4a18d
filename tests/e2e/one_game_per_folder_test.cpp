// One running game per data folder: a second start on a folder in use says so and stops, and the
// small commands keep working beside the game. (That a save never lowers the progress on disk is
// shown in the progress tests.)
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/run_process.h"

namespace tug::e2e {
namespace {

int SavedLevel(const std::string& file) {
    const auto j = nlohmann::json::parse(ReadText(file), nullptr, false);
    return j.is_object() ? j.value("HighestLevel", 0) : 0;
}

TEST(OneGamePerFolderTest, ASecondGameOnTheFolderStopsAndProgressNeverGoesDown) {
    TempDir dir;
    const std::string data = dir.file("data");
    // The first game wins levels 1 to 3 from the home screen by their recorded solutions (the
    // rating panel over level 2's start screen sent away by a tap on its backdrop), then stays
    // on for a while.
    WriteText(dir.file("play.script"),
              "0 await \"[Root]/PlayButton\"\n+0.5 click \"[Root]/PlayButton\"\n"
              "+0 solve\n+0 await \"[Root]/Interface/ButtonComplete\"\n"
              "+0.5 click \"[Root]/Interface/ButtonComplete\"\n+1.5 tap 270,150\n+0 solve\n"
              "+0 await \"[Root]/Interface/ButtonComplete\"\n"
              "+0.5 click \"[Root]/Interface/ButtonComplete\"\n+0 solve\n+30 quit\n");
    ProcessResult first;
    std::thread game([&] {
        first = RunTug(
            {"--headless", "--seed", "2", "--data-dir", data, "--script", dir.file("play.script")});
    });
    // Once the first game holds the folder (its progress file is there), a second start.
    const std::string save = data + "/saveData.json";
    for (int i = 0; i < 2000 && !std::filesystem::exists(save); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ProcessResult second = RunTug({"--headless", "--seconds", "30", "--data-dir", data});
    ProcessResult prefs = RunTug({"prefs", "list", "--data-dir", data});
    ProcessResult reminders = RunTug({"notifications", "--data-dir", data});
    game.join();

    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err, "tug: another Tug is already running on the data folder " + data + "\n");
    EXPECT_EQ(prefs.exitCode, 0) << prefs.err;
    EXPECT_EQ(reminders.exitCode, 0) << reminders.err;
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(SavedLevel(save), 4);

    // Once the first game has gone, the folder is free again.
    ProcessResult again = RunTug({"--headless", "--seconds", "1", "--data-dir", data});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(SavedLevel(save), 4);
}

}  // namespace
}  // namespace tug::e2e
