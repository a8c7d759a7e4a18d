/*
 * Pins the text format of stored progress and settings. The serializers are checked against whole
 * strings, so member order and spacing count, while the parsers are checked for what they accept,
 * fill in or refuse. Each parse result is tested first for its value; a refused progress text must
 * also carry a telling error message.
 */
#include <gtest/gtest.h>

#include "game/setting.h"
#include "game/user.h"

namespace tug {
namespace {

TEST(UserFormatTest, WritesTheCompactFormByteForByte) {
    EXPECT_EQ(SerializeUser(User{}), R"({"HighestLevel":1,"HighestBonusLevel":0})");
    EXPECT_EQ(SerializeUser(User{12, 3}), R"({"HighestLevel":12,"HighestBonusLevel":3})");
}

// Members are matched by name, so their order is free and unknown ones are skipped. A missing
// member takes its value from User{}: HighestLevel 5 alone reads as {5, 0}, and an empty object as
// {1, 0}.
TEST(UserFormatTest, ReadsMembersByNameWithDefaults) {
    struct Case {
        const char* text;
        User expected;
    };
    const Case cases[] = {
        {R"({"HighestLevel":5})", {5, 0}},
        {R"({"HighestBonusLevel":2,"HighestLevel":9})", {9, 2}},
        {R"({"Other":"x","HighestLevel":3,"HighestBonusLevel":1})", {3, 1}},
        {R"( { "HighestLevel" : 7 } )", {7, 0}},
        {"{}", {1, 0}},
    };
    for (const Case& c : cases) {
        auto r = ParseUser(c.text);
        ASSERT_TRUE(r.user) << c.text << ": " << r.error;
        EXPECT_EQ(*r.user, c.expected) << c.text;
    }
}

TEST(UserFormatTest, RejectsUnreadableText) {
    struct Case {
        std::string text;
        const char* errorPart;
    };
    // Numbers fail at different stages. 1e400 overflows a double and is refused as JSON, 1e40
    // parses but is no integer, and 9223372036854775808 (two to the 63) is an integer too large
    // for an int.
    const Case cases[] = {
        {"", "not valid JSON"},
        {R"({"HighestLevel":1,"HighestBo)", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {R"({"HighestLevel":"5"})", "\"HighestLevel\" is not an integer"},
        {R"({"HighestLevel":2.5})", "\"HighestLevel\" is not an integer"},
        {R"({"HighestLevel":1e40})", "\"HighestLevel\" is not an integer"},
        {R"({"HighestLevel":9223372036854775808})", "out of the int range"},
        {R"({"HighestBonusLevel":-3000000000})", "out of the int range"},
        {R"({"HighestLevel":1e400})", "not valid JSON"},
        {std::string(100000, '['), "nesting is deeper"},
        {"\xff\xfe garbage", "not valid JSON"},
    };
    for (const Case& c : cases) {
        auto r = ParseUser(c.text);
        // One case is 100000 brackets long, so a failure prints just its first 40 characters.
        EXPECT_FALSE(r.user) << c.text.substr(0, 40);
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
}

TEST(SettingsFormatTest, FirstRunAndChangesKeepTheOrder) {
    SettingDictionary d = SettingDictionary::Defaults();
    EXPECT_EQ(SerializeSettings(d), R"({"SOUND":true,"MUSIC":true,"VIBRATE":true})");
    d.Set(SETTING::MUSIC, false);
    EXPECT_EQ(SerializeSettings(d), R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})");
}

TEST(SettingsFormatTest, ReadsByNameInStoredOrder) {
    auto r = ParseSettings(R"({"VIBRATE":false,"SOUND":true,"Extra":1})");
    ASSERT_TRUE(r.settings) << r.error;
    EXPECT_FALSE((*r.settings)[SETTING::VIBRATE]);
    EXPECT_TRUE((*r.settings)[SETTING::MUSIC]);  // missing reads as on
    // Reading a missing setting must not insert it. The Set below therefore appends MUSIC after
    // the two stored members instead of changing one in place.
    EXPECT_FALSE(r.settings->Contains(SETTING::MUSIC));
    r.settings->Set(SETTING::MUSIC, false);
    EXPECT_EQ(SerializeSettings(*r.settings), R"({"VIBRATE":false,"SOUND":true,"MUSIC":false})");
    EXPECT_FALSE(ParseSettings(R"({"SOUND":1})").settings);
    EXPECT_FALSE(ParseSettings("SOUND=true").settings);
}

}  // namespace
}  // namespace tug
