/*
 * Runs the prefs command on argument lists and checks its exit code, its two output streams and
 * the resulting store. Most tests go through the fixture's Run, which passes in a store the test
 * can also fill and inspect directly. The last one uses the overload that takes no store and finds
 * it in the data folder, while a second connection plays the running game.
 */
#include "engine/storage/prefs_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/storage/data_folder.h"
#include "engine/storage/preference_store.h"
#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

using testing::TempFolder;
using Type = PreferenceStore::ValueType;

constexpr const char* kUsageLine =
    "usage: tug prefs list | get KEY | set [--int|--float|--string] KEY VALUE | delete KEY\n";

class PrefsCommandTest : public ::testing::Test {
  protected:
    int Run(const std::vector<std::string>& args) {
        // Both streams are emptied first, so each check sees the output of the latest call alone.
        out_.str("");
        err_.str("");
        return RunPrefsCommand(args, store_, out_, err_);
    }

    TempFolder temp_;
    PreferenceStore store_{temp_.File("prefs.sqlite")};
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(PrefsCommandTest, ListIsSortedWithTypesAndEscapes) {
    store_.SetString("KEY_SETTINGS", "{\"SOUND\":true}");
    store_.SetInt("done_ads", 1);
    store_.SetFloat("volume", 0.75f);
    store_.SetString("odd\tkey", "line\nnext\\");
    EXPECT_EQ(Run({"list"}), kPrefsOk);
    // Keys sort by byte value, so capital K precedes the lowercase names. Tabs, newlines and
    // backslashes are escaped, which keeps one preference per line and three tab-separated fields
    // per line.
    EXPECT_EQ(out_.str(),
              "KEY_SETTINGS\tstring\t{\"SOUND\":true}\n"
              "done_ads\tint\t1\n"
              "odd\\tkey\tstring\tline\\nnext\\\\\n"
              "volume\tfloat\t0.75\n");
    EXPECT_EQ(err_.str(), "");

    store_.DeleteAll();
    EXPECT_EQ(Run({"list"}), kPrefsOk);
    EXPECT_EQ(out_.str(), "");
}

TEST_F(PrefsCommandTest, GetPrintsTheValueOrReportsAMissingKey) {
    store_.SetInt("rate", 1);
    store_.SetFloat("f", 0.1f);
    store_.SetString("s", "hello world");
    EXPECT_EQ(Run({"get", "rate"}), kPrefsOk);
    EXPECT_EQ(out_.str(), "1\n");
    EXPECT_EQ(Run({"get", "f"}), kPrefsOk);
    EXPECT_EQ(out_.str(), "0.1\n");
    EXPECT_EQ(Run({"get", "s"}), kPrefsOk);
    EXPECT_EQ(out_.str(), "hello world\n");

    // A missing key has its own exit code, and the message goes to the error stream so that the
    // normal output stays empty.
    EXPECT_EQ(Run({"get", "absent"}), kPrefsMissingKey);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "no preference absent\n");
}

struct SetCase {
    std::vector<std::string> args;  // after "set"
    Type type;
    std::string stored;  // as `get` prints it
};

class PrefsCommandSet : public PrefsCommandTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(PrefsCommandSet, ChoosesTheType) {
    const SetCase& c = GetParam();
    std::vector<std::string> args = {"set"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Run(args), kPrefsOk) << err_.str();
    Type type = Type::Int;
    ASSERT_TRUE(store_.GetType("k", type));
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(Run({"get", "k"}), kPrefsOk);
    EXPECT_EQ(out_.str(), c.stored + "\n");
}

// Without an option, a whole number in int range becomes an int, another number that fits a float
// becomes a float, and everything else is text: 1e40 is too large for a float and " 5" starts with
// a space. A leading minus as in -7 is not taken for an option. Type options may also follow the
// value, and after "--" even --int is plain text.
INSTANTIATE_TEST_SUITE_P(
    Values, PrefsCommandSet,
    ::testing::Values(
        SetCase{{"k", "42"}, Type::Int, "42"}, SetCase{{"k", "-7"}, Type::Int, "-7"},
        SetCase{{"k", "2147483647"}, Type::Int, "2147483647"},
        SetCase{{"k", "2.5"}, Type::Float, "2.5"}, SetCase{{"k", "-1e3"}, Type::Float, "-1000"},
        SetCase{{"k", "abc"}, Type::String, "abc"}, SetCase{{"k", "nan"}, Type::String, "nan"},
        SetCase{{"k", "1e40"}, Type::String, "1e40"}, SetCase{{"k", " 5"}, Type::String, " 5"},
        SetCase{{"k", ""}, Type::String, ""}, SetCase{{"--float", "k", "3"}, Type::Float, "3"},
        SetCase{{"k", "42", "--string"}, Type::String, "42"},
        SetCase{{"--int", "k", "-5"}, Type::Int, "-5"},
        SetCase{{"--string", "--", "k", "--int"}, Type::String, "--int"}));

TEST_F(PrefsCommandTest, SetRejectsValuesThatDoNotFitTheType) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The first case names no type and is still refused: 99999999999 is a whole number too large
    // for an int, and a float would silently round it to 99999997952. The user has to choose a
    // type.
    const Case cases[] = {
        {{"set", "k", "99999999999"},
         "not an int: 99999999999 (ints are -2147483648 to 2147483647; use --float or "
         "--string)\n"},
        {{"set", "--int", "k", "2.5"},
         "not an int: 2.5 (ints are -2147483648 to 2147483647; use --float or --string)\n"},
        {{"set", "--float", "k", "1e40"}, "not a finite float: 1e40\n"},
        {{"set", "--float", "k", "x"}, "not a finite float: x\n"},
    };
    store_.SetInt("k", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(Run(c.args), kPrefsUsage);
        EXPECT_EQ(err_.str(), c.message);
        // A refused value must leave the stored one as it was.
        EXPECT_EQ(store_.GetInt("k"), 1);
    }
}

TEST_F(PrefsCommandTest, DeleteRemovesOrReportsAMissingKey) {
    store_.SetInt("show_rate", 1);
    EXPECT_EQ(Run({"delete", "show_rate"}), kPrefsOk);
    EXPECT_FALSE(store_.HasKey("show_rate"));
    // The store's own DeleteKey reports success for an absent key, so its result alone cannot give
    // this exit code.
    EXPECT_EQ(Run({"delete", "show_rate"}), kPrefsMissingKey);
    EXPECT_EQ(err_.str(), "no preference show_rate\n");
}

TEST_F(PrefsCommandTest, UsageErrorsPrintOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"list", "extra"},
        {"get"},
        {"get", "a", "b"},
        {"set", "k"},
        {"set", "k", "v", "w"},
        {"set", "--int", "--float", "k", "1"},
        {"set", "--bool", "k", "1"},
        {"delete"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(Run(args), kPrefsUsage);
        EXPECT_EQ(err_.str(), kUsageLine);
        EXPECT_EQ(out_.str(), "");
    }
    // Several of the rejected lines are set commands, and none may have stored anything before the
    // error was noticed.
    EXPECT_TRUE(store_.Keys().empty());
}

TEST_F(PrefsCommandTest, LeadingCommandNameIsSkipped) {
    EXPECT_EQ(Run({"prefs", "set", "k", "1"}), kPrefsOk);
    EXPECT_EQ(store_.GetInt("k"), 1);
}

TEST_F(PrefsCommandTest, ClosedStoreIsAStoreError) {
    PreferenceStore closed(temp_.File("missing/prefs.sqlite"));
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunPrefsCommand({"set", "k", "1"}, closed, out, err), kPrefsStoreError);
    // A closed store reads as empty, so without a check of its state list would succeed with no
    // output and get would report a missing key.
    EXPECT_EQ(RunPrefsCommand({"list"}, closed, out, err), kPrefsStoreError);
    EXPECT_EQ(RunPrefsCommand({"get", "k"}, closed, out, err), kPrefsStoreError);
    // The error stream is not cleared between the three calls, so this asks that the path appear
    // in at least one message.
    EXPECT_NE(err.str().find(closed.path()), std::string::npos);
}

TEST(PrefsCommandDataFolder, ChangesTheStoreOfARunningGame) {
    TempFolder temp;
    DataFolder::SetOverride(temp.path() + "/data");
    std::ostringstream out;
    std::ostringstream err;
    // Opening the data folder for a mistyped command would be a side effect for nothing.
    EXPECT_EQ(RunPrefsCommand({"lst"}, out, err), kPrefsUsage);
    EXPECT_FALSE(testing::Exists(temp.path() + "/data"));

    ASSERT_EQ(RunPrefsCommand({"set", "done_ads", "1"}, out, err), kPrefsOk) << err.str();
    PreferenceStore game(temp.path() + "/data/prefs.sqlite");
    EXPECT_EQ(game.GetInt("done_ads"), 1);
    game.SetString("KEY_SETTINGS", "{}");
    ASSERT_EQ(RunPrefsCommand({"get", "KEY_SETTINGS"}, out, err), kPrefsOk);
    // The stream has collected output since the start, so equality also shows that set printed
    // nothing.
    EXPECT_EQ(out.str(), "{}\n");
    ASSERT_EQ(RunPrefsCommand({"delete", "done_ads"}, out, err), kPrefsOk);
    EXPECT_FALSE(game.HasKey("done_ads"));
    // The override is set through a static call and outlives this test unless cleared; later
    // lookups would still point into this temporary folder.
    DataFolder::ClearOverride();
}

}  // namespace
}  // namespace tug
