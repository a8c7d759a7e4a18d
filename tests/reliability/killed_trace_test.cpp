// The trace of a game killed at a random moment: it parses line by line up to its last line, and
// every win the saved progress records has its "level_won" line.
//
// TUG_KILL_ROUNDS sets the number of kills (500 by default; this test makes a twentieth of them, as
// each is a whole game start).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/reliability/child_process.h"
#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

using reliability::BaseEnvironment;
using reliability::Child;
using reliability::ChildOptions;
using tug::testing::TempFolder;

int Rounds() {
    return std::max(5, reliability::KillRounds() / 20);
}

std::string ReadAll(const std::string& path) {
    return tug::testing::ReadWhole(path);
}

// From the home screen, levels 1 to 3 by their recorded solutions (the bonus offer comes next).
// The rating panel over level 2's start screen is sent away by a tap on its backdrop.
std::string PlayOnScript() {
    std::string script = "0 await \"[Root]/PlayButton\"\n+0.5 click \"[Root]/PlayButton\"\n";
    for (int i = 0; i < 3; ++i) {
        script +=
            "+0 solve\n+0 await \"[Root]/Interface/ButtonComplete\"\n"
            "+0.5 click \"[Root]/Interface/ButtonComplete\"\n";
        if (i == 0) script += "+1.5 tap 270,150\n";
    }
    return script + "+1 quit\n";
}

TEST(KilledTrace, EndsOnAWholeLineAndHoldsEverySavedWin) {
    TempFolder scripts;
    const std::string script = scripts.File("play.script");
    std::ofstream(script) << PlayOnScript();
    auto options = [&](const TempFolder& dir) {
        ChildOptions o;
        o.args = {"--headless", "--seed", "4", "--script", script, "--trace", dir.File("trace")};
        o.env = BaseEnvironment();
        o.env["TUG_DATA_DIR"] = dir.File("data");
        return o;
    };
    // One whole run gives the moment of its first win and its end, so the kills land among the
    // wins and their saves.
    double firstWin = -1.0, runSeconds = 0.0;
    {
        TempFolder dir;
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        Child child(options(dir));
        ASSERT_TRUE(child.started());
        while (child.running() && elapsed() < 120.0) {
            if (firstWin < 0 &&
                ReadAll(dir.File("trace")).find("\"level_won\"") != std::string::npos) {
                firstWin = elapsed();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        runSeconds = elapsed();
        ASSERT_TRUE(child.Wait(1.0));
        ASSERT_EQ(child.exitCode(), 0) << child.err();
        ASSERT_GT(firstWin, 0.0) << "the run won no level";
    }
    // Each kill comes at a random moment after the run's first win is in its trace (machines
    // under load vary too much for a fixed moment to land there).
    std::mt19937 random(20270102);
    std::uniform_real_distribution<double> moment(0.0, std::max(0.05, runSeconds - firstWin));
    int killedAfterAWin = 0;
    for (int round = 0; round < Rounds(); ++round) {
        TempFolder dir;
        {
            Child child(options(dir));
            ASSERT_TRUE(child.started());
            const auto start = std::chrono::steady_clock::now();
            while (child.running() &&
                   ReadAll(dir.File("trace")).find("\"level_won\"") == std::string::npos &&
                   std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
            child.Kill();
        }
        std::set<int> won;
        std::istringstream lines(ReadAll(dir.File("trace")));
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            const auto j = nlohmann::json::parse(line, nullptr, false);
            ASSERT_FALSE(j.is_discarded())
                << "round " << round << ", line " << number << ": " << line;
            if (j["kind"] == "level_won") won.insert(j["level"].get<int>());
        }
        const auto save =
            nlohmann::json::parse(ReadAll(dir.File("data/saveData.json")), nullptr, false);
        if (save.is_discarded()) continue;  // killed before the first save
        const int highest = save.value("HighestLevel", 1);
        for (int level = 1; level < highest; ++level) {
            ASSERT_TRUE(won.count(level) == 1)
                << "round " << round << ": level " << level << " saved as won, no level_won line";
        }
        if (highest > 1) ++killedAfterAWin;
    }
    // Most kills must come after some win, or this proves little.
    EXPECT_GT(killedAfterAWin, Rounds() / 2);
}

}  // namespace
}  // namespace tug
