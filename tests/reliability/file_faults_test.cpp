// Saves that the system refuses: each gives one clear error line, reports no success that did
// not happen, keeps the previous save, and the game goes on (the next save works once the fault
// is gone).
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "engine/log/log.h"
#include "tests/reliability/stores_fixture.h"
#include "tests/storage/temp_folder.h"

namespace tug::reliability {
namespace {

const std::string kBefore = R"({"HighestLevel":4,"HighestBonusLevel":1})";
const std::string kAfter = R"({"HighestLevel":5,"HighestBonusLevel":1})";
const std::string kNext = R"({"HighestLevel":6,"HighestBonusLevel":1})";

struct FaultCase {
    const char* name;
    /// Makes the fault happen; returns what undoes it.
    std::function<std::function<void()>(const std::filesystem::path& folder)> arrange;
    const char* reason;  ///< in the error line
    /// What the file holds after the failed save (empty: no file at all).
    std::string leftOnDisk;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

std::function<std::function<void()>(const std::filesystem::path&)> Inject(AtomicFile::Step at,
                                                                          int error) {
    return [at, error](const std::filesystem::path&) {
        AtomicFile::SetFaultInjector(
            [at, error](AtomicFile::Step s) { return s == at ? error : 0; });
        return [] { AtomicFile::SetFaultInjector({}); };
    };
}

class FileFaultTest : public StoresTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FileFaultTest, OneErrorLinePreviousSaveKeptGameGoesOn) {
    const FaultCase& c = GetParam();
    WriteSave(kBefore);
    LoadStores();
    ASSERT_EQ(UserData::Data, (User{4, 1}));
    GameManager::LevelSelected = 4;
    saves.clear();

    std::function<void()> undo = c.arrange(world.dataDir());
    {
        LogCapture log;
        UserData::OnCompleteLevel();
        int errors = 0;
        for (const LogLine& line : log.lines()) errors += line.level == LogLevel::Error ? 1 : 0;
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "Progress not saved"), 1);
        EXPECT_TRUE(log.Contains(c.reason)) << "no line names the reason '" << c.reason << "'";
        EXPECT_TRUE(log.Contains(savePath())) << "no line names the file";
    }
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["ok"], false);
    if (c.leftOnDisk.empty()) {
        EXPECT_FALSE(tug::testing::Exists(savePath()));
    } else {
        EXPECT_EQ(ReadSave(), c.leftOnDisk);
    }
    EXPECT_FALSE(tug::testing::Exists(AtomicFile::TempPath(savePath())));
    // The game went on with the progress in memory.
    EXPECT_EQ(UserData::Data.HighestLevel, 5);
    EXPECT_EQ(GameManager::LevelSelected, 5);

    undo();
    saves.clear();
    UserData::OnCompleteLevel();
    EXPECT_EQ(ReadSave(), kNext);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["ok"], true);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileFaultTest,
    ::testing::Values(FaultCase{"NoSpaceOnWrite", Inject(AtomicFile::Step::Write, ENOSPC),
                                "No space left on device", kBefore},
                      FaultCase{"ErrorOnFsync", Inject(AtomicFile::Step::Fsync, EIO),
                                "Input/output error", kBefore},
                      FaultCase{"FailedRename", Inject(AtomicFile::Step::Rename, EACCES),
                                "Permission denied", kBefore},
                      FaultCase{"ReadOnlyFileSystem", Inject(AtomicFile::Step::Open, EROFS),
                                "Read-only file system", kBefore},
                      // After the rename the new record is in place but may not survive a power
                      // loss: the save is still reported as failed, and nothing claims it is safe.
                      FaultCase{"ErrorOnFolderSync", Inject(AtomicFile::Step::FsyncDir, EIO),
                                "Input/output error", kAfter},
                      FaultCase{"MissingDataFolder",
                                [](const std::filesystem::path& folder) {
                                    const std::filesystem::path aside = folder.string() + ".away";
                                    std::filesystem::rename(folder, aside);
                                    return
                                        [folder, aside] { std::filesystem::rename(aside, folder); };
                                },
                                "No such file or directory", ""}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

// A folder the process may not write to. Permissions do not stop root, so when the tests run as
// root the save runs in a child that has given up root first.
TEST_F(StoresTest, ReadOnlyDataFolderRefusesTheSaveAndKeepsThePreviousOne) {
    WriteSave(kBefore);
    LoadStores();
    chmod(world.dataDir().c_str(), 0555);
    auto attempt = [] {
        LogCapture log;
        const bool saved = UserData::Save();
        int errors = log.CountContaining(LogLevel::Error, "Progress not saved");
        bool named = log.Contains("Permission denied");
        return (saved ? 1 : 0) | (errors == 1 ? 2 : 0) | (named ? 4 : 0);
    };
    UserData::Data = User{9, 1};
    int outcome = 0;
    if (geteuid() == 0) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
            _exit(attempt());
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        outcome = WEXITSTATUS(status);
        ASSERT_NE(outcome, 100) << "cannot give up root";
    } else {
        outcome = attempt();
    }
    chmod(world.dataDir().c_str(), 0700);
    EXPECT_FALSE(outcome & 1) << "the save reported success";
    EXPECT_TRUE(outcome & 2) << "not exactly one error line";
    EXPECT_TRUE(outcome & 4) << "the error does not name the reason";
    EXPECT_EQ(ReadSave(), kBefore);
}

// The settings live in the preference store; a store locked by another process keeps the new
// text waiting (reads see it, the player hears nothing), and a later frame writes it.
TEST_F(StoresTest, SettingsWriteToALockedStoreWaitsAndIsWrittenWhenTheLockGoes) {
    LoadStores();
    SettingData::Set(SETTING::MUSIC, false);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(prefs.path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        SettingData::Set(SETTING::SOUND, false);
        int errors = 0;
        for (const LogLine& line : log.lines()) errors += line.level == LogLevel::Error ? 1 : 0;
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(log.CountContaining(LogLevel::Warning, "KEY_SETTINGS"), 1);
    }
    EXPECT_FALSE(SettingData::Get(SETTING::SOUND));  // the game goes on with the new switch
    const std::string changed = R"({"SOUND":false,"MUSIC":false,"VIBRATE":true})";
    EXPECT_EQ(prefs.GetString("KEY_SETTINGS"), changed);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    prefs.RetryWaitingWrites();  // the next frame
    EXPECT_EQ(PreferenceStore(prefs.path()).GetString("KEY_SETTINGS"), changed);
}

}  // namespace
}  // namespace tug::reliability
