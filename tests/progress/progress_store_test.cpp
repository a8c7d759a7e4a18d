/*
 * Checks how player progress and the sound, music and vibration settings are loaded, advanced and
 * saved, often down to the exact stored text. Progress lives in saveData.json in the world's data
 * directory, settings under a key of a preference store reached through PlayerPrefs. Both are held
 * in static state, so the fixture binds a store and resets everything before each test. A test
 * usually writes stored text first, lets LoadStores read it, then calls the static operations and
 * compares memory with disk. Failing saves are produced by a global fault injector, which must be
 * removed again afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/world_test.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/setting_data.h"
#include "game/user_data.h"

namespace tug {
namespace {

// A missing file reads as an empty string, so comparing with expected text also proves that the
// file exists. Binary mode keeps the bytes unchanged.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// bytes can be read back on the next line.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A world with its own preference store and fresh static state.
class ProgressTest : public WorldTest {
  protected:
    ProgressTest() : prefs((world.dataDir() / "prefs.sqlite").string()) {
        PlayerPrefs::Bind(&prefs);
        UserData::ResetState();
        SettingData::ResetState();
        GameManager::ResetState();
    }
    // This body runs before `prefs` is destroyed, so PlayerPrefs never keeps a pointer to a dead
    // store. Clearing the injector here also covers a test that ended early.
    ~ProgressTest() override {
        AtomicFile::SetFaultInjector({});
        PlayerPrefs::Bind(nullptr);
    }

    std::filesystem::path savePath() const { return world.dataDir() / "saveData.json"; }
    // Adding the components is what loads the data, so stored text must be in place before this
    // call.
    void LoadStores() {
        GameObject* holder = GameObject::Create("Stores");
        holder->AddComponent<UserData>();
        holder->AddComponent<SettingData>();
    }
    // A catalogue with `bonus` bonus levels and no templates (the rules only count entries).
    void MakeCatalogue(int levels, int bonus) {
        auto* manager = GameObject::Create("Levels")->AddComponent<LevelManager>();
        manager->Data = std::make_shared<LevelSO>();
        manager->Data->Levels.resize(static_cast<std::size_t>(levels));
        manager->Data->BonusLevels.resize(static_cast<std::size_t>(bonus));
    }

    PreferenceStore prefs;
};

TEST_F(ProgressTest, FirstRunWritesBothStoredFormsExactly) {
    LoadStores();
    // With nothing stored, loading itself writes the defaults: level 1 and no bonus level.
    EXPECT_EQ(ReadFile(savePath()), R"({"HighestLevel":1,"HighestBonusLevel":0})");
    EXPECT_EQ(prefs.GetString("KEY_SETTINGS"), R"({"SOUND":true,"MUSIC":true,"VIBRATE":true})");
    SettingData::Set(SETTING::MUSIC, false);
    EXPECT_EQ(prefs.GetString("KEY_SETTINGS"), R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})");
    EXPECT_FALSE(SettingData::Get(SETTING::MUSIC));
}

TEST_F(ProgressTest, LoadsStoredProgressAndSettings) {
    WriteFile(savePath(), R"({"HighestLevel":7})");
    prefs.SetString("KEY_SETTINGS", R"({"MUSIC":false,"SOUND":true,"VIBRATE":false})");
    LoadStores();
    // The missing bonus member reads as 0, so a file with only HighestLevel still loads.
    EXPECT_EQ(UserData::Data, (User{7, 0}));
    EXPECT_FALSE(SettingData::Get(SETTING::VIBRATE));
    EXPECT_EQ(ReadFile(savePath()), R"({"HighestLevel":7})");  // loading writes nothing
}

TEST_F(ProgressTest, CompletingALevelAdvancesProgressOnlyFromTheTop) {
    struct Case {
        int highest, selected, highestAfter, selectedAfter;
        bool saved;
    };
    // Replaying level 3 with 5 reached only moves the selection to 4 and saves nothing. Completing
    // 5 raises both numbers to 6. Completing 9 raises the highest by one, to 6, while the
    // selection goes on to 10.
    for (Case c : {Case{5, 3, 5, 4, false}, Case{5, 5, 6, 6, true}, Case{5, 9, 6, 10, true}}) {
        // The file from the previous case must go, or its presence would pass for a save in this
        // one.
        std::filesystem::remove(savePath());
        UserData::Data = User{c.highest, 0};
        GameManager::LevelSelected = c.selected;
        UserData::OnCompleteLevel();
        EXPECT_EQ(UserData::Data.HighestLevel, c.highestAfter);
        EXPECT_EQ(GameManager::LevelSelected, c.selectedAfter);
        EXPECT_EQ(std::filesystem::exists(savePath()), c.saved) << c.selected;
    }
}

// Another copy of the game (or an older run) saved further progress since this one loaded: a save
// keeps the higher numbers, member by member.
TEST_F(ProgressTest, ASaveNeverLowersTheProgressOnDisk) {
    LoadStores();
    WriteFile(savePath(), R"({"HighestLevel":11,"HighestBonusLevel":1})");
    // Completing level 6 makes the highest 7 in memory. Against 11 and 1 on disk, the save keeps
    // 11 for levels and the 2 from memory for bonus levels.
    UserData::Data = User{6, 2};
    GameManager::LevelSelected = 6;
    UserData::OnCompleteLevel();
    EXPECT_EQ(ReadFile(savePath()), R"({"HighestLevel":11,"HighestBonusLevel":2})");
    // The merged numbers also return to memory, so the running game continues from level 11.
    EXPECT_EQ(UserData::Data, (User{11, 2}));
}

TEST_F(ProgressTest, BonusCompletionStopsAtTheCatalogueSize) {
    MakeCatalogue(30, 3);
    UserData::Data = User{9, 2};
    GameManager::LevelSelected = 9;
    UserData::OnCompleteBonusLevel();
    EXPECT_EQ(ReadFile(savePath()), R"({"HighestLevel":9,"HighestBonusLevel":3})");
    // The count already equals the catalogue's 3, so the second completion must change nothing;
    // with the file removed, even a needless save would show.
    std::filesystem::remove(savePath());
    UserData::OnCompleteBonusLevel();
    EXPECT_EQ(UserData::Data.HighestBonusLevel, 3);
    EXPECT_FALSE(std::filesystem::exists(savePath()));
    EXPECT_EQ(GameManager::LevelSelected, 9);
}

TEST_F(ProgressTest, UnreadableProgressIsKeptAsideBeforeTheFirstSave) {
    const std::string broken = R"({"HighestLevel":12,"Highest)";
    WriteFile(savePath(), broken);
    // Capturing starts before LoadStores because the error is logged during loading.
    LogCapture log;
    LoadStores();
    EXPECT_EQ(UserData::Data, User{});
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "saveData.json is unreadable"), 1);
    EXPECT_EQ(ReadFile(savePath()), broken);  // nothing replaced it yet

    GameManager::LevelSelected = 1;
    // The first save would replace the broken text, so that text must be under the .bad name by
    // the time the new file is in place.
    UserData::OnCompleteLevel();
    const std::filesystem::path kept = world.dataDir() / "saveData.json.bad";
    EXPECT_EQ(ReadFile(kept), broken);
    EXPECT_EQ(ReadFile(savePath()), R"({"HighestLevel":2,"HighestBonusLevel":0})");
    EXPECT_EQ(
        log.Count(LogLevel::Error, "The unreadable progress file was kept as " + kept.string()), 1);
}

TEST_F(ProgressTest, ASaveStoppedAtAnyStepLeavesTheOldOrTheNewFile) {
    const std::string before = R"({"HighestLevel":4,"HighestBonusLevel":0})";
    const std::string after = R"({"HighestLevel":5,"HighestBonusLevel":0})";
    using Step = AtomicFile::Step;
    for (Step stop :
         {Step::Open, Step::Write, Step::Fsync, Step::Close, Step::Rename, Step::FsyncDir}) {
        WriteFile(savePath(), before);
        UserData::Data = User{4, 0};
        // Returning 0 lets a step proceed; only the chosen one is cut off, as if the process had
        // died there.
        AtomicFile::SetFaultInjector([stop](Step s) { return s == stop ? AtomicFile::kCrash : 0; });
        GameManager::LevelSelected = 4;
        UserData::OnCompleteLevel();
        AtomicFile::SetFaultInjector({});
        std::string onDisk = ReadFile(savePath());
        // Both texts are accepted because the outcome depends on whether the rename had happened.
        // An empty, partial or mixed file would match neither.
        EXPECT_TRUE(onDisk == before || onDisk == after) << AtomicFile::StepName(stop);
        // A restart reads a complete record either way.
        UserData::ResetState();
        LoadStores();
        EXPECT_TRUE(UserData::Data == (User{4, 0}) || UserData::Data == (User{5, 0}));
    }
}

TEST_F(ProgressTest, AFailedSaveSaysSoAndKeepsThePreviousFile) {
    WriteFile(savePath(), R"({"HighestLevel":4,"HighestBonusLevel":0})");
    LoadStores();
    // The injector goes in after loading, so only the save meets the simulated full disk.
    AtomicFile::SetFaultInjector(
        [](AtomicFile::Step s) { return s == AtomicFile::Step::Write ? ENOSPC : 0; });
    LogCapture log;
    EXPECT_FALSE(UserData::Save());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Progress not saved: "), 1);
    EXPECT_EQ(ReadFile(savePath()), R"({"HighestLevel":4,"HighestBonusLevel":0})");
}

TEST_F(ProgressTest, UnreadableSettingsFallBackToOnAndKeepTheText) {
    prefs.SetString("KEY_SETTINGS", "SOUND=off");
    LogCapture log;
    LoadStores();
    EXPECT_TRUE(SettingData::Get(SETTING::SOUND));
    // The unreadable text is copied to its own key, so it survives when the settings are next
    // written.
    EXPECT_EQ(prefs.GetString("KEY_SETTINGS.bad"), "SOUND=off");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "KEY_SETTINGS is unreadable"), 1);
}

// LoadStores is not called here: the reset state alone must answer that a setting is on.
TEST_F(ProgressTest, SettingsReadOnBeforeLoading) {
    EXPECT_TRUE(SettingData::Get(SETTING::VIBRATE));
}

}  // namespace
}  // namespace tug
