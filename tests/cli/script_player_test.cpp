/*
 * Plays parsed scripts against a host that records calls instead of touching a game, and compares
 * the calls and the frames they fall on. ParseScript turns the text into steps, the player gets
 * them with the script's name and the host, and the tests call Update with the time of each frame,
 * f / 60 s, so 0.5 s is frame 30. The host's `shown` map decides which objects exist; tests change
 * it between two runs of frames to let a waiting step go on. Solutions are real files in a
 * temporary folder whose path the host returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "apps/tug/script_player.h"

namespace tug {
namespace {

// A folder of its own for one test, removed afterwards.
struct TempDir {
    TempDir() {
        // The process id keeps test programs running side by side apart, and the counter separates
        // the folders made within one process.
        static int count = 0;
        root = std::filesystem::temp_directory_path() /
               ("tug-script-" + std::to_string(getpid()) + "-" + std::to_string(++count));
        std::filesystem::create_directories(root);
    }
    ~TempDir() { std::filesystem::remove_all(root); }
    std::filesystem::path path() const { return root; }
    std::string file(const std::string& name) const { return (root / name).string(); }
    std::filesystem::path root;
};

// Records what the script asked for, as one line per call.
class RecordingHost : public ScriptHost {
  public:
    std::vector<std::string> calls;
    // A screen point is passed through. Level/Box sits at 10,20 and shown objects at 5,5, so the
    // recorded coordinates tell which one was pressed. Other paths fail, with the text the player
    // reports after its file and line.
    bool Locate(const ScriptTarget& t, ScriptPoint& out, std::string& error) override {
        if (!t.isPath()) {
            out = t.point();
            return true;
        }
        if (t.path() == "Level/Box") {
            out = {10, 20};
            return true;
        }
        if (ShownObject(t.path()) != 0) {
            out = {5, 5};
            return true;
        }
        error = "no object at " + t.path();
        return false;
    }
    void PointerDown(ScriptPoint p) override { calls.push_back(Fmt("down", p)); }
    void PointerMove(ScriptPoint p) override { calls.push_back(Fmt("move", p)); }
    void PointerUp() override { calls.push_back("up"); }
    bool ClickButton(const std::string& path, std::string&) override {
        calls.push_back("click " + path);
        return true;
    }
    void Key(const std::string& name) override { calls.push_back("key " + name); }
    void SetNetwork(bool on) override { calls.push_back(on ? "net on" : "net off"); }
    void SetBackground(bool bg) override { calls.push_back(bg ? "bg" : "fg"); }
    // Succeeds without leaving an entry in `calls`.
    bool Screenshot(const std::string&, std::string&) override { return true; }
    void Quit() override { calls.push_back("quit"); }
    bool Sdk(const std::vector<std::string>& w, std::string&) override {
        // Only the first word is kept, so the list must not be empty.
        calls.push_back("sdk " + w[0]);
        return true;
    }
    // Objects a test shows: path -> instance id (0 or missing: not shown).
    std::map<std::string, std::uint64_t> shown;
    std::string solutions;
    // The id tells one object from a later one at the same path: a test gives a path a new id to
    // show the level afresh.
    std::uint64_t ShownObject(const std::string& path) override {
        auto it = shown.find(path);
        return it == shown.end() ? 0 : it->second;
    }
    std::string SolutionsFolder() override { return solutions; }

  private:
    // Decimals are cut off, so recorded positions compare as whole pixels.
    static std::string Fmt(const char* what, ScriptPoint p) {
        return std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + "," +
               std::to_string(static_cast<int>(p.y));
    }
};

void Play(ScriptPlayer& player, int frames) {
    // The last frame is included: 60 frames make 61 updates, from 0 s to exactly 1 s.
    for (int f = 0; f <= frames; ++f) player.Update(f / 60.0);
}

// Plays frames from `from` to `to` (inclusive) and records the frame of each new call.
void PlayFrames(ScriptPlayer& player, RecordingHost& host, int from, int to,
                std::vector<std::string>& timed) {
    // Time is absolute, so a second call must start at the frame after the first one's last for
    // the player to see one continuous run.
    for (int f = from; f <= to; ++f) {
        const std::size_t before = host.calls.size();
        player.Update(f / 60.0);
        for (std::size_t i = before; i < host.calls.size(); ++i)
            timed.push_back(std::to_string(f) + " " + host.calls[i]);
    }
}

TEST(ScriptPlayerTest, TapReleasesOnTheNextFrameAndDragsMoveInAStraightLine) {
    // The 0.1 s drag lasts 6 frames, each moving 60 / 6 = 10 pixels across and 120 / 6 = 20 down.
    // The quit at 1 s falls on frame 60, the last one played.
    auto parsed = ParseScript("0 tap @Level/Box\n0.5 drag 0,0 to 60,120 over 0.1\n1 quit\n", "s");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    RecordingHost host;
    ScriptPlayer player(parsed.steps, "s", host);
    Play(player, 60);
    const std::vector<std::string> expected = {
        "down 10,20", "up",          "down 0,0",    "move 10,20", "move 20,40", "move 30,60",
        "move 40,80", "move 50,100", "move 60,120", "up",         "quit"};
    EXPECT_EQ(host.calls, expected);
    EXPECT_TRUE(player.finished());
    EXPECT_TRUE(player.error().empty());
}

TEST(ScriptPlayerTest, AMissingObjectStopsTheScriptWithItsLine) {
    auto parsed = ParseScript("0 key escape\n\n0.2 tap @Nowhere\n0.3 quit\n", "demo.script");
    RecordingHost host;
    ScriptPlayer player(parsed.steps, "demo.script", host);
    Play(player, 30);
    EXPECT_EQ(player.error(), "demo.script:3: no object at Nowhere");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"key escape"}));
}

TEST(ScriptPlayerTest, AwaitHoldsTheScriptClockUntilTheObjectIsShown) {
    // The await starts at frame 30 and ends at frame 60, which puts the script half a second
    // behind. The first key, at script time 1 s, comes at 1.5 s (frame 90), and the one at 2 s
    // comes at 2.5 s (frame 150).
    auto parsed = ParseScript("0.5 await Dialog/Ok\n+0.5 key a\n2 key b\n", "s");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    RecordingHost host;
    ScriptPlayer player(parsed.steps, "s", host);
    std::vector<std::string> timed;
    PlayFrames(player, host, 0, 59, timed);
    EXPECT_TRUE(timed.empty());
    EXPECT_FALSE(player.finished());
    host.shown["Dialog/Ok"] = 5;  // shown at 1 s: the script's clock stood still for 0.5 s
    PlayFrames(player, host, 60, 180, timed);
    EXPECT_EQ(timed, (std::vector<std::string>{"90 key a", "150 key b"}));
    EXPECT_TRUE(player.finished());
}

TEST(ScriptPlayerTest, AWaitThatRunsOutNamesWhatItWaitedFor) {
    // Without `within` the limit is 60 s, and a leading '@' is left out of the message. The solve
    // message goes on with the folder, which differs from run to run, so only the beginning of
    // each error is compared.
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"1 await Dialog/Ok within 2\n", "s:1: waited 2 s for Dialog/Ok"},
        {"0 key a\n1 await @Dialog/Ok\n", "s:2: waited 60 s for Dialog/Ok"},
        {"0 solve within 0.5\n", "s:1: waited 0.5 s for a level with a solution in "},
    };
    TempDir dir;
    // This solution is there to be found, but its start object is not shown, so the solve still
    // runs out of time.
    std::ofstream(dir.file("level_01.script")) << "1 click Play\n3 tap @Level01/Start\n";
    for (const Case& c : cases) {
        auto parsed = ParseScript(c.script, "s");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        RecordingHost host;
        host.solutions = dir.path().string();
        ScriptPlayer player(parsed.steps, "s", host);
        // 70 s of frames outlast the longest case, which begins at 1 s and gives up 60 s later.
        Play(player, 70 * 60);
        EXPECT_EQ(player.error().substr(0, std::string(c.error).size()), c.error) << c.script;
    }
    // Refused while parsing: an await without a path, a limit that is absent, negative or not a
    // number, and a solve with a bare number.
    for (const char* bad : {"0 await\n", "0 await A within\n", "0 await A within -1\n",
                            "0 solve 3\n", "0 solve within x\n"}) {
        EXPECT_FALSE(ParseScript(bad, "s").ok()) << bad;
    }
}

// Two recorded solutions; the script solves whichever level shows its start object.
class SolveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a player reads it.
        std::ofstream(dir.file("level_01.script"))
            << "11 click Play\n13 tap @Level01/Start\n14 key o\n";
        // Level two: its start tap 2 s after the press, a drag, and its win marked by quit.
        std::ofstream(dir.file("level_02.script"))
            << "# two\n11 click Play\n13 tap @Level02/Start\n"
            << "+1 drag 0,0 to 60,0 over 0.5\n+2 quit\n";
        // A file without the .script ending must not be taken for a solution.
        std::ofstream(dir.file("notes.txt")) << "not a script\n";
        host.solutions = dir.path().string();
    }
    TempDir dir;
    RecordingHost host;
};

TEST_F(SolveTest, PlaysTheShownLevelsSolutionAndDelaysTheStepsAfterIt) {
    auto parsed = ParseScript("1 solve\n+0 key f1\n+0 solve\n+0 key f2\n", "s");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ScriptPlayer player(parsed.steps, "s", host);
    std::vector<std::string> timed;
    // Level one's start object stays hidden, so of the two solutions only level two's is played.
    host.shown["Level02/Start"] = 7;  // shown from the start: solved at 1 s
    PlayFrames(player, host, 0, 420, timed);
    // Tap 2 s after the level showed, the drag 1 s later, the key at the solution's quit (3 s
    // after its tap); the next solve ignores the start object it has played, shown again.
    ASSERT_GE(timed.size(), 4u) << player.error();
    EXPECT_EQ(timed[0], "180 down 5,5");
    EXPECT_EQ(timed[1], "181 up");
    EXPECT_EQ(timed[2], "240 down 0,0");
    // Up to frame 420 the second solve is still waiting, because id 7 has been played already;
    // otherwise later calls would follow this key.
    EXPECT_EQ(timed.back(), "360 key f1");
    timed.clear();
    // The same level again, as a new object: played again, then the script goes on.
    host.shown["Level02/Start"] = 9;
    // The new id is first seen at frame 421. The tap follows 13 - 11 = 2 s later (frame 541), and
    // the solution's quit 3 s after that (frame 721), where the last key is due.
    PlayFrames(player, host, 421, 1000, timed);
    ASSERT_FALSE(timed.empty());
    EXPECT_EQ(timed.front(), "541 down 5,5");
    EXPECT_EQ(timed.back(), "721 key f2");
    EXPECT_TRUE(player.finished());
    EXPECT_TRUE(player.error().empty()) << player.error();
}

TEST_F(SolveTest, ABrokenSolutionFailsWithItsOwnFileAndLine) {
    // No object is shown in this test, so the error has to come from reading the solutions, not
    // from playing one. The message begins with the temporary folder, hence the search for its
    // ending.
    std::ofstream(dir.file("level_03.script")) << "1 click Play\n2 tapp @Level03/Start\n";
    auto parsed = ParseScript("0 solve\n", "s");
    ScriptPlayer player(parsed.steps, "s", host);
    Play(player, 2);
    EXPECT_NE(player.error().find("level_03.script:2: unknown command 'tapp'"), std::string::npos)
        << player.error();
}

}  // namespace
}  // namespace tug
