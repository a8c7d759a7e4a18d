#include <gtest/gtest.h>

#include "apps/tug/script_player.h"

namespace tug {
namespace {

// Records what the script asked for, as one line per call.
class RecordingHost : public ScriptHost {
  public:
    std::vector<std::string> calls;
    bool Locate(const ScriptTarget& t, ScriptPoint& out, std::string& error) override {
        if (!t.isPath()) {
            out = t.point();
            return true;
        }
        if (t.path() == "Level/Box") {
            out = {10, 20};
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
    bool Screenshot(const std::string&, std::string&) override { return true; }
    void Quit() override { calls.push_back("quit"); }
    bool Sdk(const std::vector<std::string>& w, std::string&) override {
        calls.push_back("sdk " + w[0]);
        return true;
    }

  private:
    static std::string Fmt(const char* what, ScriptPoint p) {
        return std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + "," +
               std::to_string(static_cast<int>(p.y));
    }
};

void Play(ScriptPlayer& player, int frames) {
    for (int f = 0; f <= frames; ++f) player.Update(f / 60.0);
}

TEST(ScriptPlayerTest, TapReleasesOnTheNextFrameAndDragsMoveInAStraightLine) {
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

}  // namespace
}  // namespace tug
