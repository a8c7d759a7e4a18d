/*
 * Exercises PreferenceStore, a typed key-value store kept in one SQLite file, and PlayerPrefs, the
 * static front that passes calls to a bound store. Values are read back through the same object, a
 * second connection or a reopened store, so both the live state and the file are checked. Damage
 * is done before a store opens the file, since the constructor finds it and moves the file aside.
 * Log capture, observers and the trace sink are set up ahead of the calls they are to record.
 */
#include "engine/storage/preference_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <map>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

using testing::Exists;
using testing::ReadWhole;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::WriteWhole;
using Type = PreferenceStore::ValueType;

// Gives a test its own folder and a store path in it, but opens nothing, so a test can first put a
// damaged file there.
class PreferenceStoreTest : public ::testing::Test {
  protected:
    TempFolder temp_;
    // Built from temp_, so it has to be declared after it: members are initialised in order of
    // declaration.
    std::string path_ = temp_.File(PreferenceStore::kFileName);
};

TEST_F(PreferenceStoreTest, RoundTripOfEachType) {
    PreferenceStore store(path_);
    ASSERT_TRUE(store.IsOpen());
    // Quotes, SQL text and multi-byte UTF-8, used as key and as value: it comes back whole only if
    // the text is never pasted into a statement unescaped.
    const std::string awkward = "'; DROP TABLE prefs; --\"\xC3\xA9\xE6\x95\xB0";
    // The length is given because a plain C string would end at the NUL and leave just "a".
    const std::string withNul("a\0b", 3);
    EXPECT_TRUE(store.SetInt("done_ads", 1));
    EXPECT_TRUE(store.SetInt("min", INT_MIN));
    EXPECT_TRUE(store.SetInt("max", INT_MAX));
    EXPECT_TRUE(store.SetFloat("volume", 0.1f));
    // Below the smallest normal float, about 1.18e-38, so it is lost if subnormals are flushed to
    // zero on the way.
    EXPECT_TRUE(store.SetFloat("tiny", -1.5e-40f));
    EXPECT_TRUE(store.SetString("KEY_SETTINGS", "{\"SOUND\":true,\"MUSIC\":true}"));
    EXPECT_TRUE(store.SetString(awkward, awkward));
    EXPECT_TRUE(store.SetString(withNul, withNul));
    EXPECT_TRUE(store.SetString("empty", ""));

    EXPECT_EQ(store.GetInt("done_ads"), 1);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    EXPECT_EQ(store.GetFloat("volume"), 0.1f);
    EXPECT_EQ(store.GetFloat("tiny"), -1.5e-40f);
    EXPECT_EQ(store.GetString("KEY_SETTINGS"), "{\"SOUND\":true,\"MUSIC\":true}");
    EXPECT_EQ(store.GetString(awkward), awkward);
    EXPECT_EQ(store.GetString(withNul), withNul);
    EXPECT_TRUE(store.HasKey("empty"));
    // The default differs from the stored value, which shows that an empty string counts as
    // present.
    EXPECT_EQ(store.GetString("empty", "default"), "");

    // Absent keys give the defaults.
    EXPECT_FALSE(store.HasKey("absent"));
    EXPECT_EQ(store.GetInt("absent"), 0);
    EXPECT_EQ(store.GetInt("absent", 7), 7);
    EXPECT_EQ(store.GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("absent", "d"), "d");
}

// Values are not converted between types: the text "12" does not read as the int 12, nor the int 3
// as a float. The defaults differ from what a conversion would give, so one would show.
TEST_F(PreferenceStoreTest, AnotherTypeReadsAsTheDefault) {
    PreferenceStore store(path_);
    store.SetInt("i", 3);
    store.SetFloat("f", 1.25f);
    store.SetString("s", "12");
    EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("i", "d"), "d");
    EXPECT_EQ(store.GetInt("f", -1), -1);
    EXPECT_EQ(store.GetString("f", "d"), "d");
    EXPECT_EQ(store.GetInt("s", -1), -1);
    EXPECT_EQ(store.GetFloat("s", -1.0f), -1.0f);

    // Setting another type replaces the value and its type.
    EXPECT_TRUE(store.SetString("i", "now text"));
    EXPECT_EQ(store.GetInt("i", -1), -1);
    EXPECT_EQ(store.GetString("i"), "now text");
    // Starts as a wrong answer, so the String checked below can only have come from GetType.
    Type type = Type::Int;
    ASSERT_TRUE(store.GetType("i", type));
    EXPECT_EQ(type, Type::String);
}

TEST_F(PreferenceStoreTest, DeleteAndDeleteAll) {
    PreferenceStore store(path_);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetString("c", "3");
    EXPECT_TRUE(store.DeleteKey("a"));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.DeleteKey("a"));  // already gone is fine
    EXPECT_EQ(store.GetInt("b"), 2);
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_TRUE(store.Save());
}

TEST_F(PreferenceStoreTest, KeysAreSortedWithTypesAndTexts) {
    PreferenceStore store(path_);
    store.SetString("zeta", "z");
    store.SetFloat("alpha", 0.1f);
    store.SetInt("mid", -4);
    const std::vector<PreferenceStore::Entry> keys = store.Keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].key, "alpha");
    EXPECT_EQ(keys[0].type, Type::Float);
    // The shortest text that gives the same float back. Widened to double first, 0.1f would print
    // as 0.10000000149011612.
    EXPECT_EQ(keys[0].value, "0.1");
    EXPECT_EQ(keys[1].key, "mid");
    EXPECT_EQ(keys[1].type, Type::Int);
    EXPECT_EQ(keys[1].value, "-4");
    EXPECT_EQ(keys[2].key, "zeta");
    EXPECT_EQ(keys[2].type, Type::String);
    EXPECT_EQ(keys[2].value, "z");
}

TEST_F(PreferenceStoreTest, ValuesSurviveReopening) {
    {
        // The inner scope closes this store before the next one opens. Save is not called, so the
        // setters and closing alone must get the values to disk.
        PreferenceStore store(path_);
        store.SetInt("monthNoti", 7);
        store.SetFloat("f", 3.5f);
        store.SetString("s", "kept");
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
    }
    PreferenceStore again(path_);
    EXPECT_EQ(again.GetInt("monthNoti"), 7);
    EXPECT_EQ(again.GetFloat("f"), 3.5f);
    EXPECT_EQ(again.GetString("s"), "kept");
    EXPECT_FALSE(again.HasKey("gone"));
}

TEST_F(PreferenceStoreTest, TwoConnectionsSeeEachOthersWritesAtOnce) {
    PreferenceStore game(path_);
    PreferenceStore command(path_);
    ASSERT_TRUE(game.IsOpen());
    ASSERT_TRUE(command.IsOpen());

    game.SetInt("done_ads", 1);
    EXPECT_EQ(command.GetInt("done_ads"), 1);
    EXPECT_TRUE(command.SetString("KEY_SETTINGS", "{}"));
    EXPECT_EQ(game.GetString("KEY_SETTINGS"), "{}");
    // The writes alternate between the connections, so a value cached by either reader would show
    // up as i - 1 and stop the test in that round.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(game.SetInt("counter", i));
        ASSERT_EQ(command.GetInt("counter"), i);
        ASSERT_TRUE(command.SetInt("echo", i));
        ASSERT_EQ(game.GetInt("echo"), i);
    }
    EXPECT_TRUE(command.DeleteKey("done_ads"));
    EXPECT_FALSE(game.HasKey("done_ads"));
}

/// Bytes that make the file unusable as the store.
struct DamageCase {
    const char* name;
    void (*damage)(const std::string& path);
};

// Plain text with no SQLite header, so the file fails as soon as SQLite reads its start.
void NotADatabase(const std::string& path) {
    std::string junk;
    for (int i = 0; i < 500; ++i) junk += "this is not a database ";
    WriteWhole(path, junk);
}

// A sound SQLite database whose prefs table has the wrong columns: SQLite itself finds no damage,
// so the store has to notice that the table is not its own.
void ForeignTable(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs (a INTEGER, b INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Leaves the start of the file intact and ruins what follows. 300 values of 200 characters come to
// at least 60000 bytes, well past the 12288 needed; bytes 4096 to 12287 are then overwritten. The
// inner scope closes the store first, so the bytes read back are those of a finished file.
void DamagedPages(const std::string& path) {
    {
        PreferenceStore store(path);
        for (int i = 0; i < 300; ++i) {
            store.SetString("key" + std::to_string(i), std::string(200, 'v'));
        }
    }
    std::string bytes = ReadWhole(path);
    ASSERT_GT(bytes.size(), 3u * 4096u);
    for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    WriteWhole(path, bytes);
}

// Adds the parameter through WithParamInterface, since PreferenceStoreTest already derives from
// Test and TestWithParam would bring in a second one.
class PreferenceStoreDamage : public PreferenceStoreTest,
                              public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PreferenceStoreDamage, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    GetParam().damage(path_);
    // Read before the store is made, because opening it moves the file away; the copy must later
    // match byte for byte.
    const std::string before = ReadWhole(path_);

    // Has to exist before the store: the one expected line is logged while the constructor runs.
    LogCapture log;
    PreferenceStore store(path_);
    ASSERT_TRUE(store.IsOpen());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("preference store " + path_ + " is damaged"),
              std::string::npos)
        << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("moved it to " + path_ + ".bad"), std::string::npos);

    EXPECT_EQ(ReadWhole(path_ + ".bad"), before);
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_TRUE(store.SetInt("fresh", 1));
    // A second connection reads the key while the first is still open, so the fresh store is a
    // real file at the old path.
    EXPECT_EQ(PreferenceStore(path_).GetInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PreferenceStoreDamage,
                         ::testing::Values(DamageCase{"NotADatabase", NotADatabase},
                                           DamageCase{"ForeignTable", ForeignTable},
                                           DamageCase{"DamagedPages", DamagedPages}),
                         [](const auto& param) { return std::string(param.param.name); });

// Two damaged files in turn at one path. The first nine characters, "this is n", tell the first
// file from the second, which must go to the next number instead.
TEST_F(PreferenceStoreTest, AnEarlierSetAsideFileIsNeverOverwritten) {
    NotADatabase(path_);
    { PreferenceStore first(path_); }
    WriteWhole(path_, "second damaged file, different bytes");
    PreferenceStore second(path_);
    EXPECT_TRUE(second.IsOpen());
    EXPECT_EQ(ReadWhole(path_ + ".bad").substr(0, 9), "this is n");
    EXPECT_EQ(ReadWhole(path_ + ".bad.2"), "second damaged file, different bytes");
}

TEST_F(PreferenceStoreTest, TheLogOfADamagedFileGoesAsideWithIt) {
    NotADatabase(path_);
    // SQLite keeps its write-ahead log and index beside the database under these suffixes. Left
    // behind, they would lie next to the fresh database made at the same path.
    WriteWhole(path_ + "-wal", "log of the damaged file");
    WriteWhole(path_ + "-shm", "index");
    PreferenceStore store(path_);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(ReadWhole(path_ + ".bad-wal"), "log of the damaged file");
    EXPECT_TRUE(store.SetInt("k", 1));
    EXPECT_EQ(store.GetInt("k"), 1);
}

TEST_F(PreferenceStoreTest, StoreThatCannotOpenReadsDefaultsAndRefusesWrites) {
    // The parent folder does not exist and SQLite creates no folders, so opening fails. That is
    // not damage: nothing may be set aside.
    const std::string nowhere = temp_.File("missing/prefs.sqlite");
    LogCapture log;
    PreferenceStore store(nowhere);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "cannot open preference store " + nowhere), 1);
    EXPECT_FALSE(Exists(nowhere + ".bad"));

    // Drops the line about the failed open, so the counts below cover only the six calls that
    // follow. Those leave three lines, and just one names the storing of k.
    log.Clear();
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_EQ(store.GetInt("k", 4), 4);
    EXPECT_FALSE(store.SetInt("k", 1));
    EXPECT_FALSE(store.SetString("s", "x"));
    EXPECT_FALSE(store.DeleteKey("k"));
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "cannot store preference k"), 1);
}

TEST_F(PreferenceStoreTest, NonFiniteFloatIsRefused) {
    PreferenceStore store(path_);
    LogCapture log;
    EXPECT_FALSE(store.SetFloat("f", std::nanf("")));
    EXPECT_FALSE(store.SetFloat("f", INFINITY));
    // Both values were turned away before anything was written, so the key must not exist at all.
    EXPECT_FALSE(store.HasKey("f"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "cannot store preference f"), 2);
}

// Six changes are expected: three sets, the removal of s, and two from DeleteAll for first_use and
// vol. Deleting a key that was never there reports nothing, and the last set comes after both
// listeners are gone.
TEST_F(PreferenceStoreTest, ObserversAndTraceSeeCommittedChanges) {
    PreferenceStore store(path_);
    std::vector<PreferenceStore::Change> seen;
    const int id = store.AddObserver([&](const auto& change) { seen.push_back(change); });
    std::vector<nlohmann::json> traced;
    Trace::SetSink([&](std::string_view kind, const nlohmann::json& fields) {
        if (kind == "pref") traced.push_back(fields);
    });

    store.SetInt("first_use", 1);
    store.SetFloat("vol", 0.1f);
    store.SetString("s", "x");
    store.DeleteKey("s");
    store.DeleteKey("never-there");
    store.DeleteAll();
    // The sink is global and holds a reference to `traced`, so it must be taken off before this
    // test returns.
    Trace::SetSink(nullptr);
    store.RemoveObserver(id);
    store.SetInt("unseen", 1);

    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].key, "first_use");
    EXPECT_EQ(seen[0].value, "1");
    EXPECT_TRUE(seen[3].deleted);
    EXPECT_EQ(seen[4].key, "first_use");  // DeleteAll reports each key it removed
    EXPECT_EQ(seen[5].key, "vol");
    ASSERT_EQ(traced.size(), 6u);
    // The JSON library sorts object keys by name, which fixes the order in these texts. An int is
    // traced as a number, not as the string an observer gets.
    EXPECT_EQ(traced[0].dump(), R"({"key":"first_use","type":"int","value":1})");
    EXPECT_EQ(traced[1].dump(), R"({"key":"vol","type":"float","value":0.1})");
    EXPECT_EQ(traced[3].dump(), R"({"event":"delete","key":"s"})");
}

TEST_F(PreferenceStoreTest, PlayerPrefsUsesTheBoundStore) {
    PreferenceStore store(path_);
    PlayerPrefs::Bind(&store);
    EXPECT_TRUE(PlayerPrefs::SetInt("done_rate", 2));
    EXPECT_TRUE(PlayerPrefs::SetString("KEY_SETTINGS", "{}"));
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(store.GetInt("done_rate"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("KEY_SETTINGS"), "{}");
    EXPECT_TRUE(PlayerPrefs::HasKey("done_rate"));
    EXPECT_TRUE(PlayerPrefs::DeleteKey("done_rate"));
    EXPECT_FALSE(store.HasKey("done_rate"));
    // PlayerPrefs outlives this test while the store is a local, so the binding has to be undone
    // before the store is destroyed.
    PlayerPrefs::Bind(nullptr);
}

TEST_F(PreferenceStoreTest, PlayerPrefsOpensTheStoreInTheDataFolderWhenNoneIsBound) {
    // Names a data folder the test has not created, so opening the store has to make it. The
    // variable must be set before the first PlayerPrefs call, which is what opens the store.
    ScopedEnv dataDir("TUG_DATA_DIR", (temp_.path() + "/data").c_str());
    PlayerPrefs::Bind(nullptr);
    EXPECT_TRUE(PlayerPrefs::SetFloat("f", 0.5f));
    EXPECT_EQ(PlayerPrefs::Store().path(), temp_.path() + "/data/prefs.sqlite");
    PlayerPrefs::Bind(nullptr);  // closes it
    // Reads the file through a separate store, which shows that the value reached the disk and not
    // just the store PlayerPrefs had opened.
    EXPECT_EQ(PreferenceStore(temp_.path() + "/data/prefs.sqlite").GetFloat("f"), 0.5f);
}

}  // namespace
}  // namespace tug
