// Damaged and hostile stored data: each is rejected with a message naming what and where, the
// defaults (or the kept copy) load, the damaged text is kept aside before anything replaces it,
// and nothing crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "apps/tug/script.h"
#include "engine/core/content_error.h"
#include "engine/core/template.h"
#include "engine/log/log.h"
#include "engine/storage/json_file.h"
#include "game/setting.h"
#include "game/user.h"
#include "sdk/remote_config/remote_config_document.h"
#include "tests/reliability/stores_fixture.h"
#include "tests/storage/temp_folder.h"

namespace tug {
// Failure messages show a record as its stored text.
static void PrintTo(const User& user, std::ostream* os) {
    *os << SerializeUser(user);
}
}  // namespace tug

namespace tug::reliability {
namespace {

// A save as the game writes it, with both members away from their defaults.
const std::string kRealSave = R"({"HighestLevel":12,"HighestBonusLevel":3})";

// What a stored progress text must come to when the game starts on it.
enum class Outcome {
    Loads,     ///< read as it stands: no error line, the file left alone
    Repaired,  ///< numbers the game cannot play are read as the nearest valid ones: one line
               ///< naming the file, the text kept as saveData.json.bad, the repaired record saved
    Rejected,  ///< unreadable: one line naming the file, the defaults load, the bytes stay on
               ///< disk until the next save moves them aside
};

struct StoredCase {
    const char* label;
    std::string bytes;
    Outcome outcome;
    User loads;  ///< the progress in memory afterwards
    /// Bonus levels in the catalogue, checked once it is known (at the first level start).
    std::optional<int> bonusLevels = std::nullopt;
};

class CorruptProgressTest : public StoresTest {
  protected:
    std::string keptPath() const { return savePath() + ".bad"; }

    // Starts on `c.bytes` and checks the outcome its row states.
    void ExpectOutcome(const StoredCase& c) {
        std::filesystem::remove(keptPath());
        WriteSave(c.bytes);
        LogCapture log;
        LoadStores();
        if (c.bonusLevels) UserData::FitToCatalogue(*c.bonusLevels);
        EXPECT_EQ(UserData::Data, c.loads) << c.label;
        switch (c.outcome) {
            case Outcome::Loads:
                EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0) << c.label;
                EXPECT_EQ(ReadSave(), c.bytes) << c.label;
                EXPECT_FALSE(tug::testing::Exists(keptPath())) << c.label;
                break;
            case Outcome::Repaired:
                EXPECT_EQ(log.CountContaining(LogLevel::Error, "Progress repaired: " + savePath()),
                          1)
                    << c.label;
                EXPECT_EQ(Read(keptPath()), c.bytes) << c.label;
                EXPECT_EQ(ReadSave(), SerializeUser(c.loads)) << c.label;
                break;
            case Outcome::Rejected:
                EXPECT_EQ(
                    log.CountContaining(LogLevel::Error, "Progress not loaded: " + savePath()), 1)
                    << c.label;
                EXPECT_EQ(ReadSave(), c.bytes) << c.label;
                EXPECT_FALSE(tug::testing::Exists(keptPath())) << c.label;
                break;
        }
    }
};

// The integers written in `text`, as a reader of it could take them.
std::set<long long> NumbersIn(const std::string& text) {
    std::set<long long> numbers;
    for (std::size_t i = 0; i < text.size();) {
        const bool negative = text[i] == '-' && i + 1 < text.size() &&
                              std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (!negative && !std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        numbers.insert(std::stoll(text.substr(i, std::min<std::size_t>(end - i, 18))));
        i = end;
    }
    return numbers;
}

TEST_F(CorruptProgressTest, TruncatedAtEveryByteLoadsTheDefaultsAndKeepsTheBytesAside) {
    for (std::size_t length = 0; length < kRealSave.size(); ++length) {
        const std::string label = "cut at " + std::to_string(length);
        ExpectOutcome({label.c_str(), kRealSave.substr(0, length), Outcome::Rejected, User{}});
        if (HasFailure()) return;
    }
    // The next save keeps the damaged text as a copy before it writes the record in memory.
    GameManager::LevelSelected = 1;
    UserData::OnCompleteLevel();
    EXPECT_EQ(Read(keptPath()), kRealSave.substr(0, kRealSave.size() - 1));
    EXPECT_EQ(ReadSave(), R"({"HighestLevel":2,"HighestBonusLevel":0})");
}

TEST_F(CorruptProgressTest, RandomBitFlipsNeverLoadAnythingButAWholeRecordOrTheDefaults) {
    std::mt19937 random(42);
    for (int round = 0; round < 300; ++round) {
        std::string flipped = kRealSave;
        const int flips = 1 + round % 3;
        for (int i = 0; i < flips; ++i) {
            const std::size_t at = random() % flipped.size();
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << (random() % 8)));
        }
        const std::string label = "round " + std::to_string(round) + ": " + flipped;
        WriteSave(flipped);
        LogCapture log;
        LoadStores();
        if (log.CountContaining(LogLevel::Error, "Progress not loaded: " + savePath()) == 1) {
            EXPECT_EQ(UserData::Data, User{}) << label;
            EXPECT_EQ(ReadSave(), flipped) << label;
        } else {
            // Read: each member is its default or a number the text holds, within the range
            // the game plays.
            const std::set<long long> written = NumbersIn(flipped);
            const User& d = UserData::Data;
            EXPECT_TRUE(d.HighestLevel == 1 || written.count(d.HighestLevel)) << label;
            EXPECT_TRUE(d.HighestBonusLevel == 0 || written.count(d.HighestBonusLevel)) << label;
            EXPECT_GE(d.HighestLevel, 1) << label;
            EXPECT_GE(d.HighestBonusLevel, 0) << label;
        }
        if (HasFailure()) return;
    }
}

TEST_F(CorruptProgressTest, StoredTextsLoadRepairOrRejectAsTheirRowSays) {
    constexpr int kMaxInt = std::numeric_limits<int>::max();
    const std::vector<StoredCase> cases = {
        // Unreadable texts.
        {"empty", "", Outcome::Rejected, User{}},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), Outcome::Rejected, User{}},
        {"an array", "[12,3]", Outcome::Rejected, User{}},
        {"deep nesting", std::string(100000, '['), Outcome::Rejected, User{}},
        {"deep nesting closed", std::string(100000, '[') + std::string(100000, ']'),
         Outcome::Rejected, User{}},
        {"too large for a double", R"({"HighestLevel":1e400})", Outcome::Rejected, User{}},
        {"two to the 63", R"({"HighestLevel":9223372036854775808})", Outcome::Rejected, User{}},
        {"1e40 into an int", R"({"HighestLevel":1e40})", Outcome::Rejected, User{}},
        {"just past the int range", R"({"HighestLevel":2147483648})", Outcome::Rejected, User{}},
        {"below the int range", R"({"HighestBonusLevel":-2147483649})", Outcome::Rejected, User{}},
        {"a fraction", R"({"HighestLevel":2.5})", Outcome::Rejected, User{}},
        {"a string", R"({"HighestLevel":"12"})", Outcome::Rejected, User{}},
        {"null", R"({"HighestLevel":null})", Outcome::Rejected, User{}},
        {"two documents", kRealSave + kRealSave, Outcome::Rejected, User{}},
        // Numbers no level can be played with: the nearest playable ones.
        {"level zero", R"({"HighestLevel":0,"HighestBonusLevel":0})", Outcome::Repaired, {1, 0}},
        {"a negative level",
         R"({"HighestLevel":-5,"HighestBonusLevel":2})",
         Outcome::Repaired,
         {1, 2}},
        {"the lowest int as level",
         R"({"HighestLevel":-2147483648,"HighestBonusLevel":3})",
         Outcome::Repaired,
         {1, 3}},
        {"a negative bonus count",
         R"({"HighestLevel":7,"HighestBonusLevel":-1})",
         Outcome::Repaired,
         {7, 0}},
        {"both negative",
         R"({"HighestLevel":-1,"HighestBonusLevel":-1})",
         Outcome::Repaired,
         {1, 0}},
        {"a bonus count past the bonus list",
         R"({"HighestLevel":9,"HighestBonusLevel":99})",
         Outcome::Repaired,
         {9, 3},
         3},
        {"level zero, bonus count missing", R"({"HighestLevel":0})", Outcome::Repaired, {1, 0}},
        // Playable as they stand.
        {"a real save", kRealSave, Outcome::Loads, {12, 3}},
        {"the bonus list completed",
         R"({"HighestLevel":9,"HighestBonusLevel":3})",
         Outcome::Loads,
         {9, 3},
         3},
        {"a bonus count before the catalogue is known",
         R"({"HighestLevel":9,"HighestBonusLevel":99})",
         Outcome::Loads,
         {9, 99}},
        {"past the catalogue",
         R"({"HighestLevel":31,"HighestBonusLevel":0})",
         Outcome::Loads,
         {31, 0},
         3},
        {"the largest level",
         R"({"HighestLevel":2147483647,"HighestBonusLevel":0})",
         Outcome::Loads,
         {kMaxInt, 0},
         3},
        {"a member missing", R"({"HighestLevel":12})", Outcome::Loads, {12, 0}},
        {"other members",
         R"({"Coins":5,"HighestBonusLevel":1,"HighestLevel":4})",
         Outcome::Loads,
         {4, 1}},
    };
    for (const StoredCase& c : cases) {
        ExpectOutcome(c);
        if (c.outcome == Outcome::Rejected) {
            EXPECT_FALSE(ParseUser(c.bytes).error.empty()) << c.label << " has no message";
        }
    }
}

// The largest level number stays the largest when it is won: it neither wraps nor goes back.
TEST_F(CorruptProgressTest, WinningTheLargestLevelKeepsItAndTheNextStartPlaysIt) {
    const std::string largest = R"({"HighestLevel":2147483647,"HighestBonusLevel":0})";
    WriteSave(largest);
    LoadStores();
    GameManager::LevelSelected = UserData::Data.HighestLevel;
    UserData::OnCompleteLevel();
    EXPECT_EQ(GameManager::LevelSelected, std::numeric_limits<int>::max());
    EXPECT_EQ(ReadSave(), largest);
    ExpectOutcome(
        {"after the win", ReadSave(), Outcome::Loads, {std::numeric_limits<int>::max(), 0}});
}

// A byte-order mark (which the game never writes, but an editor may) is read past.
TEST_F(CorruptProgressTest, ByteOrderMarkIsReadPast) {
    WriteSave("\xEF\xBB\xBF" + kRealSave);
    LoadStores();
    EXPECT_EQ(UserData::Data, (User{12, 3}));
}

TEST_F(CorruptProgressTest, LeftoverTemporaryFileIsIgnoredAndReplaced) {
    WriteSave(kRealSave);
    Write(AtomicFile::TempPath(savePath()), R"({"HighestLevel":99,"Highe)");
    LogCapture log;
    LoadStores();
    EXPECT_EQ(UserData::Data, (User{12, 3}));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);
    GameManager::LevelSelected = 12;
    UserData::OnCompleteLevel();
    EXPECT_EQ(ReadSave(), R"({"HighestLevel":13,"HighestBonusLevel":3})");
    EXPECT_FALSE(tug::testing::Exists(AtomicFile::TempPath(savePath())));
}

// --- settings text ----------------------------------------------------------------------------

TEST_F(StoresTest, SettingsTextWithMissingMembersReadsThemAsOn) {
    prefs.SetString("KEY_SETTINGS", R"({"MUSIC":false})");
    LogCapture log;
    LoadStores();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, ""), 0);
    EXPECT_TRUE(SettingData::Get(SETTING::SOUND));
    EXPECT_FALSE(SettingData::Get(SETTING::MUSIC));
    EXPECT_TRUE(SettingData::Get(SETTING::VIBRATE));
}

TEST_F(StoresTest, UnreadableSettingsTextsFallBackToAllOnAndKeepTheText) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a number", R"({"SOUND":1,"MUSIC":true,"VIBRATE":true})"},
        {"a string", R"({"SOUND":"off"})"},
        {"null", R"({"VIBRATE":null})"},
        {"an array", R"([true,false,true])"},
        {"empty", ""},
        {"cut short", R"({"SOUND":false,"MU)"},
        {"deep nesting", std::string(100000, '[')},
        {"too large for a double", R"({"SOUND":1e400})"},
    };
    for (const auto& [label, text] : cases) {
        prefs.DeleteAll();
        prefs.SetString("KEY_SETTINGS", text);
        LogCapture log;
        LoadStores();
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "KEY_SETTINGS is unreadable"), 1) << label;
        for (SETTING s : {SETTING::SOUND, SETTING::MUSIC, SETTING::VIBRATE}) {
            EXPECT_TRUE(SettingData::Get(s)) << label;
        }
        EXPECT_EQ(prefs.GetString("KEY_SETTINGS.bad"), text) << label;
        // The first change writes a whole readable text again.
        SettingData::Set(SETTING::MUSIC, false);
        EXPECT_EQ(prefs.GetString("KEY_SETTINGS"), R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})")
            << label;
    }
}

// A value of another type under the key (an int written by hand with `tug prefs set`) is not
// settings text either; it must be kept, not lost.
TEST_F(StoresTest, SettingsKeyHoldingAnIntIsKeptAside) {
    prefs.SetInt("KEY_SETTINGS", 7);
    LogCapture log;
    LoadStores();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "KEY_SETTINGS"), 1);
    EXPECT_TRUE(SettingData::Get(SETTING::SOUND));
    PreferenceStore::ValueType type{};
    ASSERT_TRUE(prefs.GetType("KEY_SETTINGS", type));
    EXPECT_EQ(type, PreferenceStore::ValueType::Int) << "replaced before any change";
}

// --- the other readers of outside text ---------------------------------------------------------

TEST(HostileDocuments, EveryReaderRejectsThemWithAMessage) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"deep nesting", std::string(100000, '[')},
        {"deep nesting closed", std::string(100000, '[') + std::string(100000, ']')},
        {"deep objects",
         [] {
             std::string s;
             for (int i = 0; i < 100000; ++i) s += "{\"a\":";
             return s + "1" + std::string(100000, '}');
         }()},
        {"too large for a double", R"({"x":1e400})"},
        {"garbage", "\x01\x02\xff\xfe"},
        {"empty", ""},
    };
    // Each reader on its own, so one that throws does not hide the others.
    auto guarded = [](const char* label, const char* reader, const std::function<void()>& read) {
        try {
            read();
        } catch (const std::exception& e) {
            ADD_FAILURE() << reader << " threw on " << label << ": " << e.what();
        }
    };
    for (const auto& entry : cases) {
        // Named copies rather than a structured binding: the lambdas below capture them.
        const char* label = entry.first;
        const std::string& text = entry.second;
        guarded(label, "ParseJson", [&] { EXPECT_FALSE(ParseJson(text, "doc").ok) << label; });
        guarded(label, "ParseConfigDocument", [&] {
            ConfigDocument config = ParseConfigDocument(text, "remote");
            EXPECT_FALSE(config.ok()) << label;
            EXPECT_NE(config.error.find("malformed document at remote"), std::string::npos)
                << label;
        });
        guarded(label, "ParseSettings",
                [&] { EXPECT_FALSE(ParseSettings(text).settings.has_value()) << label; });
        guarded(label, "ParseUser",
                [&] { EXPECT_FALSE(ParseUser(text).user.has_value()) << label; });
        // A bad content file stops the game with a ContentError naming the file; any other
        // exception would end it without one.
        guarded(label, "Template::Parse", [&] {
            try {
                Template::Parse(text, "hostile.json");
                ADD_FAILURE() << label << ": the template loader accepted it";
            } catch (const ContentError& e) {
                EXPECT_NE(std::string(e.what()).find("hostile.json"), std::string::npos) << label;
            }
        });
    }
}

TEST(HostileDocuments, RemoteValuesOfTheWrongTypeReadAsTheTypesDefault) {
    ConfigDocument doc = ParseConfigDocument(
        R"({"time_load_startapp":"six","inter_ad_on_off":1,"capping":1e40,"big":9223372036854775808,)"
        R"("neg":-1e300,"flag":"TRUE"})",
        "remote");
    ASSERT_TRUE(doc.ok()) << doc.error;
    auto value = [&](const std::string& key) {
        for (const auto& [k, v] : doc.values)
            if (k == key) return v;
        ADD_FAILURE() << key << " missing";
        return ConfigValue();
    };
    EXPECT_EQ(value("time_load_startapp").DoubleValue(), 0.0);
    EXPECT_EQ(value("time_load_startapp").LongValue(), 0);
    EXPECT_FALSE(value("inter_ad_on_off").BooleanValue());
    EXPECT_EQ(value("capping").LongValue(), 0);  // beyond the long range
    EXPECT_EQ(value("big").LongValue(), 0);
    EXPECT_EQ(value("neg").LongValue(), 0);
    EXPECT_TRUE(value("flag").BooleanValue());
    // Nested values are not part of the format.
    ConfigDocument nested = ParseConfigDocument(R"({"ok":1,"inner":{"a":1}})", "remote");
    EXPECT_FALSE(nested.ok());
    EXPECT_NE(nested.error.find("/inner"), std::string::npos) << nested.error;
    EXPECT_TRUE(nested.values.empty());
}

TEST(HostileDocuments, ScriptsWithHostileLinesStopWithTheLine) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"huge time", "1e400 tap 1,1\n"},
        {"negative time", "-1 tap 1,1\n"},
        {"not a number", "nan tap 1,1\n"},
        {"unterminated quote", "0 click \"Home/[Root\n"},
        {"binary", std::string("0 tap \0\xff", 8) + "\n"},
        {"time going back", "5 tap 1,1\n4 tap 1,1\n"},
        {"relative time going back", "5 tap 1,1\n+-1 tap 1,1\n"},
        {"infinite relative time", "+inf tap 1,1\n"},
    };
    for (const auto& [label, text] : cases) {
        ScriptParseResult parsed = ParseScript(text, "hostile.script");
        EXPECT_FALSE(parsed.ok()) << label;
        EXPECT_EQ(parsed.error.rfind("hostile.script:", 0), 0u) << label << ": " << parsed.error;
    }
}

}  // namespace
}  // namespace tug::reliability
