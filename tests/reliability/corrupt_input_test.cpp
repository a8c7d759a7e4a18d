// Damaged and hostile stored data: each is rejected with a message naming what and where, the
// defaults (or the kept copy) load, the damaged text is kept aside before anything replaces it,
// and nothing crashes.
#include <gtest/gtest.h>

#include <functional>
#include <random>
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

namespace tug::reliability {
namespace {

// A save as the game writes it, with both members away from their defaults.
const std::string kRealSave = R"({"HighestLevel":12,"HighestBonusLevel":3})";

class CorruptProgressTest : public StoresTest {
  protected:
    // Loads `bytes` as the progress file and checks the outcome: either a complete record was
    // read, or one error line names the file, the defaults load and the bytes stay on disk until
    // the next save moves them aside.
    void LoadDamaged(const std::string& bytes, const std::string& label) {
        WriteSave(bytes);
        LogCapture log;
        LoadStores();
        std::optional<User> readable = ParseUser(bytes).user;
        if (readable) {
            EXPECT_EQ(UserData::Data, *readable) << label;
            return;
        }
        EXPECT_EQ(UserData::Data, User{}) << label;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "Progress not loaded: " + savePath()), 1)
            << label;
        EXPECT_EQ(ReadSave(), bytes) << label;
    }
};

TEST_F(CorruptProgressTest, TruncatedAtEveryByteLoadsTheDefaultsAndKeepsTheBytesAside) {
    for (std::size_t length = 0; length < kRealSave.size(); ++length) {
        const std::string cut = kRealSave.substr(0, length);
        LoadDamaged(cut, "cut at " + std::to_string(length));
        if (HasFailure()) return;
    }
    // The next save keeps the damaged text as a copy before it writes the record in memory.
    GameManager::LevelSelected = 1;
    UserData::OnCompleteLevel();
    EXPECT_EQ(Read(savePath() + ".bad"), kRealSave.substr(0, kRealSave.size() - 1));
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
        LoadDamaged(flipped, "round " + std::to_string(round));
        if (HasFailure()) return;
    }
}

TEST_F(CorruptProgressTest, HostileTexts) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"an array", "[12,3]"},
        {"deep nesting", std::string(100000, '[')},
        {"deep nesting closed", std::string(100000, '[') + std::string(100000, ']')},
        {"too large for a double", R"({"HighestLevel":1e400})"},
        {"two to the 63", R"({"HighestLevel":9223372036854775808})"},
        {"1e40 into an int", R"({"HighestLevel":1e40})"},
        {"just past the int range", R"({"HighestLevel":2147483648})"},
        {"below the int range", R"({"HighestBonusLevel":-2147483649})"},
        {"a fraction", R"({"HighestLevel":2.5})"},
        {"a string", R"({"HighestLevel":"12"})"},
        {"null", R"({"HighestLevel":null})"},
        {"two documents", kRealSave + kRealSave},
    };
    for (const auto& [label, bytes] : cases) {
        LoadDamaged(bytes, label);
        EXPECT_FALSE(ParseUser(bytes).user.has_value()) << label << " was accepted";
        EXPECT_FALSE(ParseUser(bytes).error.empty()) << label;
    }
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
    for (const auto& [label, text] : cases) {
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
