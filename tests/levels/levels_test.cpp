// Every level solution under content/solutions wins its level in the real binary on every phone
// shape, the same level left alone is not won, and a level looked at for a while without input is
// still won by its solution. One test per solution file and shape, so ctest runs them side by side.
//
// A solution content/solutions/level_NN.script (bonus_NN.script for bonus level NN) is a script
// of docs/script-format.md played from the home screen of a data folder whose saved progress is
// level NN, so the first Play press starts that level, and where the rating prompt (shown once
// at the first level start past level 1) has been seen already, as for any player who got that
// far. Its first two steps are the Play press and the tap on the level's start object; the idle
// check replays only those two.
//
// A bonus level is offered after four won levels, so bonus_NN.script starts on the home screen of
// a fresh player who has completed NN - 1 bonus levels: it wins levels 1 to 4, presses the offer's
// play button (its rewarded video plays) and then solves the bonus level. Its idle check replays
// everything up to that press. The rewarded video needs the ads set up, which a fetched remote
// configuration does (an empty one is enough).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"

namespace tug {
namespace {

namespace fs = std::filesystem;
using e2e::ProcessResult;
using e2e::ReadText;
using e2e::RunTug;
using e2e::TempDir;
using e2e::WriteText;

/// Game seconds a level may stay untouched without being won.
constexpr double kIdleSeconds = 15.0;
/// From the tap on the start object to the playing field being shown.
constexpr double kStartTransition = 1.7;
/// From a goal being met to the "level_won" line (the white screen's delay and fade-in).
constexpr double kWinDelay = 2.5;
/// Upper bound of one solution run, in game seconds.
constexpr double kMaxRunSeconds = 90.0;
/// Upper bound of a bonus solution run, which wins four levels first.
constexpr double kMaxBonusRunSeconds = 180.0;
/// From the press on the bonus offer's play button to the end of its rewarded video.
constexpr double kBonusVideo = 5.0;
/// The step that presses the bonus offer's play button.
constexpr const char* kBonusPlayButton = "ScreenBonusLevel/PlayBonusButton";

/// The phone shapes every level must play on: 9:16 at two sizes, two taller ones and a tablet.
constexpr const char* kShapes[] = {"540x960", "1080x1920", "1080x2340", "1080x2400", "1536x2048"};

/// Levels whose point is timing, so waiting loses them (docs/levels.md names them and why).
const std::vector<std::string> kTimedLevels = {};

struct Solution {
    std::string name;  // "level_04"
    std::string file;
    int level = 0;
    bool bonus = false;
    std::string screen = "540x960";
};

void PrintTo(const Solution& s, std::ostream* os) {
    *os << s.file << " at " << s.screen;
}

std::vector<Solution> Solutions() {
    std::vector<Solution> out;
    const fs::path folder = fs::path(TUG_SOURCE_DIR) / "content" / "solutions";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // level_NN.script or bonus_NN.script
        const std::string stem = entry.path().stem().string();
        const bool bonus = stem.rfind("bonus_", 0) == 0;
        if (entry.path().extension() != ".script" || (!bonus && stem.rfind("level_", 0) != 0))
            continue;
        const std::string digits = stem.substr(6);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        for (const char* screen : kShapes)
            out.push_back({stem, entry.path().string(), std::stoi(digits), bonus, screen});
    }
    std::sort(out.begin(), out.end(),
              [](const Solution& a, const Solution& b) { return a.name < b.name; });
    return out;
}

using Step = e2e::ScriptStepText;
constexpr auto ReadSteps = e2e::ReadScriptSteps;

/// The level numbers of the "level_won" lines of a trace (bonus levels negative).
std::vector<int> WonLevels(const std::string& trace) {
    std::vector<int> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || j.value("kind", "") != "level_won") continue;
        const int level = j.value("level", 0);
        out.push_back(j.value("bonus", false) ? -level : level);
    }
    return out;
}

/// The text of the won levels, for failure messages.
std::string Text(const std::vector<int>& levels) {
    std::string out = "[";
    for (int level : levels) out += (out.size() > 1 ? ", " : "") + std::to_string(level);
    return out + "]";
}

/// Runs `script` headless from a data folder whose progress starts the solution's level.
ProcessResult Play(const Solution& s, const std::string& script, double seconds, TempDir& dir,
                   std::string& trace) {
    if (s.bonus) {
        WriteText(dir.file("saveData.json"),
                  R"({"HighestLevel":1,"HighestBonusLevel":)" + std::to_string(s.level - 1) + "}");
    } else {
        WriteText(dir.file("saveData.json"),
                  R"({"HighestLevel":)" + std::to_string(s.level) + R"(,"HighestBonusLevel":0})");
    }
    // The rating prompt has had its one showing (its counter is past the level it shows at).
    ProcessResult prefs =
        RunTug({"prefs", "set", "--int", "done_rate", "2", "--data-dir", dir.path()});
    if (prefs.exitCode != 0) return prefs;
    WriteText(dir.file("run.script"), script);
    std::ostringstream length;
    length << seconds;
    std::vector<std::string> args = {"--headless", "--seed",     "7",       "--screen",
                                     s.screen,     "--data-dir", dir.path()};
    args.insert(args.end(), {"--script", dir.file("run.script"), "--trace", dir.file("trace.jsonl"),
                             "--seconds", length.str()});
    if (s.bonus) {
        WriteText(dir.file("config.json"), "{}");
        args.insert(args.end(), {"--remote-config", dir.file("config.json")});
    }
    ProcessResult r = RunTug(args, 240.0);
    trace = ReadText(dir.file("trace.jsonl"));
    return r;
}

class LevelSolutionTest : public ::testing::TestWithParam<Solution> {};

TEST_P(LevelSolutionTest, SolutionWinsTheLevel) {
    const Solution& s = GetParam();
    TempDir dir;
    std::string trace;
    ProcessResult r =
        Play(s, ReadText(s.file), s.bonus ? kMaxBonusRunSeconds : kMaxRunSeconds, dir, trace);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<int> won = WonLevels(trace);
    const int expected = s.bonus ? -s.level : s.level;
    EXPECT_NE(std::find(won.begin(), won.end(), expected), won.end())
        << s.file << " did not win " << (s.bonus ? "bonus level " : "level ") << s.level
        << "; levels won (bonus negative): " << Text(won) << "\n"
        << r.err;
}

TEST_P(LevelSolutionTest, LevelLeftAloneIsNotWon) {
    const Solution& s = GetParam();
    const std::vector<Step> steps = ReadSteps(ReadText(s.file));
    if (s.bonus) {
        // Everything up to the bonus offer's play press, then the bonus level left alone.
        std::size_t press = steps.size();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].text.find(kBonusPlayButton) != std::string::npos) press = i;
        }
        ASSERT_LT(press, steps.size()) << s.file << ": no press on " << kBonusPlayButton;
        std::ostringstream script;
        for (std::size_t i = 0; i <= press; ++i) {
            script << steps[i].time << " " << steps[i].text << "\n";
        }
        TempDir dir;
        std::string trace;
        const double seconds =
            steps[press].time + kBonusVideo + kStartTransition + kIdleSeconds + kWinDelay;
        ProcessResult r = Play(s, script.str(), seconds, dir, trace);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<int> won = WonLevels(trace);
        EXPECT_EQ(std::find(won.begin(), won.end(), -s.level), won.end())
            << "bonus level " << s.level << " won without any input: " << Text(won);
        EXPECT_EQ(std::count_if(won.begin(), won.end(), [](int level) { return level > 0; }), 4)
            << s.file << ": the four levels before the offer were not all won: " << Text(won);
        return;
    }
    ASSERT_GE(steps.size(), 2u) << s.file << ": the Play press and the start tap come first";
    ASSERT_NE(steps[1].text.find("tap"), std::string::npos)
        << s.file << ": the second step must be the tap on the start object";
    std::ostringstream script;
    script << steps[0].time << " " << steps[0].text << "\n"
           << steps[1].time << " " << steps[1].text << "\n";
    TempDir dir;
    std::string trace;
    const double seconds = steps[1].time + kStartTransition + kIdleSeconds + kWinDelay;
    ProcessResult r = Play(s, script.str(), seconds, dir, trace);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(trace.find(R"("kind":"screen")"), std::string::npos) << "the game never started";
    EXPECT_TRUE(WonLevels(trace).empty())
        << "level " << s.level << " won without any input: " << Text(WonLevels(trace));
}

TEST_P(LevelSolutionTest, SolutionStillWinsAfterTheLevelWasLeftAlone) {
    const Solution& s = GetParam();
    if (std::find(kTimedLevels.begin(), kTimedLevels.end(), s.name) != kTimedLevels.end()) {
        GTEST_SKIP() << s.name << " is a level of timing: waiting loses it";
    }
    const std::vector<Step> steps = ReadSteps(ReadText(s.file));
    // The steps up to the level's start (the start tap, or a bonus level's play press) as they
    // stand, every later one kIdleSeconds later.
    std::size_t start = 1;
    for (std::size_t i = 0; s.bonus && i < steps.size(); ++i) {
        if (steps[i].text.find(kBonusPlayButton) != std::string::npos) start = i;
    }
    ASSERT_LT(start, steps.size()) << s.file << ": no start step";
    std::ostringstream script;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        script << steps[i].time + (i > start ? kIdleSeconds : 0.0) << " " << steps[i].text << "\n";
    }
    TempDir dir;
    std::string trace;
    ProcessResult r =
        Play(s, script.str(), (s.bonus ? kMaxBonusRunSeconds : kMaxRunSeconds) + kIdleSeconds, dir,
             trace);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<int> won = WonLevels(trace);
    const int expected = s.bonus ? -s.level : s.level;
    EXPECT_NE(std::find(won.begin(), won.end(), expected), won.end())
        << s.file << " no longer wins after " << kIdleSeconds
        << " s without input; levels won (bonus negative): " << Text(won) << "\n"
        << r.err;
}

std::string NameOf(const ::testing::TestParamInfo<Solution>& info) {
    return info.param.name + "_" + info.param.screen;
}

// No solutions at all fails here too: an empty suite is reported as uninstantiated.
INSTANTIATE_TEST_SUITE_P(Levels, LevelSolutionTest, ::testing::ValuesIn(Solutions()), NameOf);

/// A first try a player makes without thinking, which a level built to ask for a second thought
/// must not reward. The steps follow the Play press (at 11 s) and the start tap (at 13 s).
struct FirstTry {
    int level = 0;
    const char* root = "";  // the level template's root object, "Level04"
    const char* what = "";
    const char* steps = "";
};

TEST(LevelFirstTryTest, TheObviousMoveDoesNotWin) {
    const FirstTry tries[] = {
        {4, "Level04", "the ball dragged straight from its shelf down to the basket",
         "16 drag \"@[Root]/Level Root/Level04/Gameplay/Ball\" to @+1.5,-2.6 over 1.0\n"},
        {6, "Level06", "the gate lifted straight up and held while the ball rolls",
         "16 press \"@[Root]/Level Root/Level06/Gameplay/Gate\"\n"
         "+0.3 move @+-1.5,2.604\n+0.3 move @+-1.5,3.198\n+4 release\n"},
    };
    for (const FirstTry& t : tries) {
        const std::string script = std::string("11 click \"[Root]/PlayButton\"\n") +
                                   "13 tap \"@[Root]/Level Root/" + t.root +
                                   "/StartScreen/StartButton\"\n" + t.steps;
        const Solution s{"first_try", "", t.level, false, "540x960"};
        TempDir dir;
        std::string trace;
        ProcessResult r = Play(s, script, 30.0, dir, trace);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(trace.find(R"("kind":"screen")"), std::string::npos) << "the game never started";
        EXPECT_TRUE(WonLevels(trace).empty()) << "level " << t.level << " won by " << t.what;
    }
}

/// The solution names the catalogue asks for: level_NN for each level, bonus_NN for each bonus.
std::vector<std::string> CatalogueSolutionNames() {
    const fs::path file = fs::path(TUG_SOURCE_DIR) / "content" / "levels" / "catalogue.json";
    const auto doc = nlohmann::json::parse(ReadText(file.string()), nullptr, false, true);
    std::vector<std::string> out;
    if (doc.is_discarded()) return out;
    auto add = [&](const char* list, const char* prefix) {
        const std::size_t count = doc.contains(list) ? doc[list].size() : 0;
        for (std::size_t i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_%02zu", prefix, i);
            out.emplace_back(name);
        }
    };
    add("BonusLevels", "bonus");
    add("Levels", "level");
    std::sort(out.begin(), out.end());
    return out;
}

TEST(LevelCatalogueTest, EveryLevelHasOneSolutionAndEverySolutionALevel) {
    const std::vector<std::string> expected = CatalogueSolutionNames();
    ASSERT_FALSE(expected.empty()) << "no levels read from content/levels/catalogue.json";
    std::vector<std::string> found;
    for (const Solution& s : Solutions()) found.push_back(s.name);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                        std::back_inserter(missing));
    std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << "levels without a solution in content/solutions: "
                                 << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "solutions of no level in the catalogue: "
                               << ::testing::PrintToString(extra);
}

}  // namespace
}  // namespace tug
