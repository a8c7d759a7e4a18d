/*
 * Checks how script text becomes steps, without playing any. ParseScript takes the text and a name
 * and gives either steps with absolute times or an error that starts with that name and the line
 * number. LoadScript does the same for a file and uses its path as the name. The error texts are
 * compared word for word, so the parser's messages and these tests have to change together.
 */
#include <gtest/gtest.h>

#include <string>

#include "apps/tug/script.h"

namespace tug {
namespace {

TEST(ScriptTest, ParsesTimesTargetsAndCommands) {
    auto r = ParseScript(R"(# start the first level
7.5 click "Home/[Root]/Canvas/Play Button"
+1.5 tap @Gameplay/[Root]/Level/Start   # the start object
+0 drag 100,200 to @Level/Goal over 0.8
10 network off
+0.25 sdk ads fill-next interstitial
12 screenshot
12 quit
)",
                         "demo.script");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.steps.size(), 7u);
    EXPECT_EQ(r.steps[0].command, ScriptCommand::Click);
    EXPECT_EQ(r.steps[0].text, "Home/[Root]/Canvas/Play Button");
    // A '+' counts from the step before: 7.5 + 1.5 = 9. The sdk step likewise lands at 10 + 0.25.
    EXPECT_DOUBLE_EQ(r.steps[1].time, 9.0);
    // The '@' and the trailing comment are not part of the path.
    EXPECT_EQ(r.steps[1].target.path(), "Gameplay/[Root]/Level/Start");
    EXPECT_EQ(r.steps[2].line, 4);
    EXPECT_FLOAT_EQ(r.steps[2].target.point().y, 200.0f);
    EXPECT_EQ(r.steps[2].to.path(), "Level/Goal");
    EXPECT_DOUBLE_EQ(r.steps[2].duration, 0.8);
    EXPECT_FALSE(r.steps[3].on);
    EXPECT_DOUBLE_EQ(r.steps[4].time, 10.25);
    // The words after the command are kept in order, without `sdk` itself.
    EXPECT_EQ(r.steps[4].words, (std::vector<std::string>{"ads", "fill-next", "interstitial"}));
    EXPECT_EQ(r.steps[5].command, ScriptCommand::Screenshot);
    EXPECT_EQ(r.steps[6].command, ScriptCommand::Quit);
}

// Targets that play the same on every screen: a point of the level (`@+X,Y`) and an object's
// position moved in the level's units (`@PATH+DX,DY`); a '+' not followed by two numbers is part
// of the path.
TEST(ScriptTest, LevelPointsAndOffsetsFromObjects) {
    auto r = ParseScript(R"(1 tap @+1.5,-2.25
2 drag "@[Root]/Level Root/Level03/Gameplay/Crate+0.5,-1" to @+-0.25,3 over 1
3 tap "@[Root]/Box+Lid"
)",
                         "s");
    ASSERT_TRUE(r.ok()) << r.error;
    const ScriptTarget& point = r.steps[0].target;
    EXPECT_TRUE(point.isLevelPoint());
    // Asserted because the offset is optional and is dereferenced below.
    ASSERT_TRUE(point.offset.has_value());
    EXPECT_FLOAT_EQ(point.offset->dx, 1.5f);
    EXPECT_FLOAT_EQ(point.offset->dy, -2.25f);
    const ScriptTarget& crate = r.steps[1].target;
    EXPECT_FALSE(crate.isLevelPoint());
    EXPECT_EQ(crate.path(), "[Root]/Level Root/Level03/Gameplay/Crate");
    ASSERT_TRUE(crate.offset.has_value());
    EXPECT_FLOAT_EQ(crate.offset->dy, -1.0f);
    // In `@+-0.25,3` the '+' only marks a level point; the minus belongs to the number.
    EXPECT_FLOAT_EQ(r.steps[1].to.offset->dx, -0.25f);
    EXPECT_EQ(r.steps[2].target.path(), "[Root]/Box+Lid");
    // "Lid" is not a pair of numbers, so the '+' stays in the path and no offset is set.
    EXPECT_FALSE(r.steps[2].target.offset.has_value());

    for (const char* bad : {"1 tap @+1", "1 tap @+x,2", "1 tap @+1,2,3"}) {
        // Adding 6 skips "1 tap " and leaves the target as typed, which the message quotes.
        EXPECT_EQ(ParseScript(bad, "s").error,
                  std::string("s:1: expected a level point @+X,Y, got '") + (bad + 6) + "'")
            << bad;
    }
}

TEST(ScriptTest, ErrorsNameFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A null error means that only the refusal is checked, not its wording. "nan" has its own case
    // because common number parsers accept it as a valid float.
    const Case cases[] = {
        {"1 tapp 1,2", "s:1: unknown command 'tapp'"},
        {"\n2 tap 1;2", "s:2: expected a screen point X,Y or an object path @Path, got '1;2'"},
        {"3 tap 1,2\n2 tap 1,2", "s:2: time 2 is before the previous step at 3"},
        {"x tap 1,2", "s:1: expected a time such as 2.5 or +0.5, got 'x'"},
        {"1 drag 1,2 @A over 1", "s:1: usage: TIME drag FROM to TO over SECONDS"},
        {"1 network maybe", "s:1: usage: TIME network on|off"},
        {"1 click \"A/B", "s:1: unclosed quote"},
        {"1 tap @", "s:1: expected an object path after '@'"},
        {"1", "s:1: expected a time and a command"},
        {"1 tap nan,2", "s:1: expected a pixel x, got 'nan'"},
        {"1 key f99",
         "s:1: unknown key 'f99' (keys: escape, return, space, tab, backspace, the arrows up, "
         "down, left, right, f1 to f12, a letter or a digit)"},
        {"1 key f0", nullptr},
        {"1 key escapee", nullptr},
    };
    for (const Case& c : cases) {
        auto r = ParseScript(c.text, "s");
        EXPECT_FALSE(r.ok()) << c.text;
        if (c.error != nullptr) {
            EXPECT_EQ(r.error, c.error);
        }
        // One bad line discards the whole script: in the case with times 3 and 2 the first step is
        // valid, yet none is returned.
        EXPECT_TRUE(r.steps.empty());
    }
    EXPECT_EQ(LoadScript("/nonexistent/x.script").error,
              "/nonexistent/x.script: cannot open the script file");
    // A folder is no script (it would read as an empty one and run for ever headless).
    EXPECT_EQ(LoadScript("/tmp").error, "/tmp: not a script file (a folder)");
    // Key names are accepted in either case, as F11 and Return show.
    for (const char* key : {"escape", "F11", "f3", "a", "7", "Return"}) {
        EXPECT_TRUE(ParseScript(std::string("0 key ") + key, "s").ok()) << key;
    }
}

}  // namespace
}  // namespace tug
