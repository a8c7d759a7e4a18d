// The real binary started on saved progress whose numbers no level can be played with (or the
// largest one): the Play press starts a level, its recorded solution wins it, the run ends
// normally with a whole trace, the odd file is kept aside, and the next start plays on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/child_process.h"
#include "tests/storage/temp_folder.h"

namespace tug::reliability {
namespace {

// Play from the home screen, win whichever level comes up, and leave on the completion screen.
constexpr const char* kPlayOneLevel = R"(11 click "[Root]/PlayButton"
+0 solve within 60
+0 await "[Root]/Interface/ButtonComplete" within 30
+0.5 quit
)";

struct OddSave {
    const char* name;
    std::string stored;
    int firstLevel;             ///< the level the first Play press starts
    std::string savedAfterWin;  ///< the progress file once it is won
    bool keptAside;             ///< the stored text is kept as saveData.json.bad
    int nextLevel;              ///< the level the next start's Play press starts
};

void PrintTo(const OddSave& c, std::ostream* os) {
    *os << c.name;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RunOutcome {
    int exitCode = -1;
    int signal = 0;
    std::string err;
    std::vector<int> levelsWon;
    bool wholeTrace = false;  ///< every line of the trace is a whole JSON line
};

RunOutcome PlayOneLevel(const std::string& folder) {
    ChildOptions options;
    options.env = BaseEnvironment();
    options.args = {"--headless",
                    "--seed",
                    "5",
                    "--data-dir",
                    folder,
                    "--script",
                    folder + "/one.script",
                    "--trace",
                    folder + "/trace.jsonl",
                    "--seconds",
                    "150"};
    Child child(options);
    RunOutcome run;
    if (!child.Wait(240.0)) {
        run.err = "still running";
        return run;
    }
    run.exitCode = child.exitCode();
    run.signal = child.signal();
    run.err = child.err();
    const std::string trace = ReadAll(folder + "/trace.jsonl");
    run.wholeTrace = !trace.empty() && trace.back() == '\n';
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (!nlohmann::json::accept(line)) {
            run.wholeTrace = false;
            continue;
        }
        const nlohmann::json event = nlohmann::json::parse(line);
        if (event["kind"] == "level_won") run.levelsWon.push_back(event["level"].get<int>());
    }
    return run;
}

class OddSaveTest : public ::testing::TestWithParam<OddSave> {};

TEST_P(OddSaveTest, ThePlayPressStartsALevelThatCanBeWon) {
    const OddSave& c = GetParam();
    tug::testing::TempFolder temp;
    const std::string folder = temp.path();
    std::ofstream(folder + "/saveData.json", std::ios::binary) << c.stored;
    std::ofstream(folder + "/one.script") << kPlayOneLevel;
    // The rating prompt has had its one showing, as for any player past level 1.
    {
        ChildOptions prefs;
        prefs.env = BaseEnvironment();
        prefs.args = {"prefs", "set", "--int", "done_rate", "2", "--data-dir", folder};
        Child child(prefs);
        ASSERT_TRUE(child.Wait(30.0));
        ASSERT_EQ(child.exitCode(), 0) << child.err();
    }

    RunOutcome first = PlayOneLevel(folder);
    ASSERT_EQ(first.signal, 0) << "ended by signal " << first.signal << "\n" << first.err;
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(first.wholeTrace);
    EXPECT_EQ(first.levelsWon, std::vector<int>{c.firstLevel});
    EXPECT_EQ(ReadAll(folder + "/saveData.json"), c.savedAfterWin);
    if (c.keptAside) {
        EXPECT_EQ(ReadAll(folder + "/saveData.json.bad"), c.stored);
    } else {
        EXPECT_FALSE(tug::testing::Exists(folder + "/saveData.json.bad"));
    }

    RunOutcome next = PlayOneLevel(folder);
    ASSERT_EQ(next.signal, 0) << "ended by signal " << next.signal << "\n" << next.err;
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.levelsWon, std::vector<int>{c.nextLevel});
}

INSTANTIATE_TEST_SUITE_P(
    Saves, OddSaveTest,
    ::testing::Values(
        OddSave{"LevelZero", R"({"HighestLevel":0,"HighestBonusLevel":0})", 1,
                R"({"HighestLevel":2,"HighestBonusLevel":0})", true, 2},
        OddSave{"NegativeLevel", R"({"HighestLevel":-4,"HighestBonusLevel":1})", 1,
                R"({"HighestLevel":2,"HighestBonusLevel":1})", true, 2},
        OddSave{"NegativeBonusCount", R"({"HighestLevel":3,"HighestBonusLevel":-1})", 3,
                R"({"HighestLevel":4,"HighestBonusLevel":0})", true, 4},
        OddSave{"BonusCountPastTheList", R"({"HighestLevel":2,"HighestBonusLevel":99})", 2,
                R"({"HighestLevel":3,"HighestBonusLevel":3})", true, 3},
        // Past the catalogue a random level is played; the number stays at the top.
        OddSave{"LargestLevel", R"({"HighestLevel":2147483647,"HighestBonusLevel":0})", 2147483647,
                R"({"HighestLevel":2147483647,"HighestBonusLevel":0})", false, 2147483647}),
    [](const ::testing::TestParamInfo<OddSave>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tug::reliability
