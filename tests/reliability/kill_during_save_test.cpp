// Processes killed while they save: whatever moment the kill lands on, the next load sees the
// save before or the save being made, never anything else, and never a store that has to be set
// aside as damaged.
//
// TUG_KILL_ROUNDS sets the number of kills per test (500 by default).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/atomic_file.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/preference_store.h"
#include "game/user.h"
#include "game/user_data.h"
#include "tests/reliability/child_process.h"
#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

using reliability::BaseEnvironment;
using reliability::Child;
using reliability::ChildOptions;
using reliability::KillRounds;
using tug::testing::TempFolder;

void SleepMicros(long long micros) {
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

// --- the real binary, changing the preference store -------------------------------------------

ChildOptions PrefsSet(const TempFolder& dir, int value) {
    ChildOptions options;
    options.args = {"prefs", "set", "--int", "save_round", std::to_string(value)};
    options.env = BaseEnvironment();
    options.env["TUG_DATA_DIR"] = dir.path();
    return options;
}

// The value the store holds now, read as the game reads it; fails the test on a damaged store.
int StoredRound(const TempFolder& dir) {
    PreferenceStore store(dir.File(PreferenceStore::kFileName));
    EXPECT_TRUE(store.IsOpen());
    return store.GetInt("save_round", -1);
}

TEST(KilledDuringSave, PreferenceStoreOfTheRealBinaryHoldsTheOldOrTheNewValue) {
    TempFolder dir;
    // A few whole runs give the confirmed first value and the length of a run, so the kills
    // spread over the whole life of the process.
    std::vector<double> lengths;
    for (int i = 1; i <= 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Child child(PrefsSet(dir, i));
        ASSERT_TRUE(child.Wait(30.0));
        ASSERT_EQ(child.exitCode(), 0) << child.err();
        lengths.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(lengths.begin(), lengths.end());
    // The quickest run: on a machine whose load changes, later runs can be much quicker than
    // the median of these, and kills timed by it would mostly come after the run.
    const double runMicros = lengths.front() * 1e6;
    int confirmed = 5;
    ASSERT_EQ(StoredRound(dir), confirmed);

    std::mt19937 random(20261223);
    std::uniform_real_distribution<double> moment(0.0, runMicros);
    int killedMidway = 0;
    const int rounds = KillRounds();
    for (int round = 0; round < rounds; ++round) {
        const int next = confirmed + 1;
        {
            Child child(PrefsSet(dir, next));
            ASSERT_TRUE(child.started());
            SleepMicros(static_cast<long long>(moment(random)));
            if (child.running()) {
                child.Kill();
                ++killedMidway;
            } else {
                ASSERT_EQ(child.exitCode(), 0) << child.err();
            }
        }
        const int stored = StoredRound(dir);
        ASSERT_TRUE(stored == confirmed || stored == next)
            << "round " << round << ": stored " << stored << ", expected " << confirmed << " or "
            << next;
        confirmed = stored;
        ASSERT_FALSE(
            tug::testing::Exists(dir.File(std::string(PreferenceStore::kFileName) + ".bad")))
            << "round " << round << " left a store that had to be set aside";
    }
    // Most kills must land inside the run, or this proves nothing.
    EXPECT_GT(killedMidway, rounds / 2);
}

// --- a saving process, killed from outside or at each step of the write -------------------------

// Forks a child that saves progress over and over, starting above `from`, and reports each
// finished save on `reportFd`; the child never returns, it saves until it is killed.
pid_t ForkSaver(int from, int reportFd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (int level = from + 1;; ++level) {
        UserData::Data = User{level, level / 7};
        if (!UserData::Save()) _exit(3);
        if (write(reportFd, &level, sizeof level) != static_cast<ssize_t>(sizeof level)) _exit(4);
    }
}

// The record a restart would load, or nullopt when the file is unreadable.
std::optional<User> Reload(const std::string& path) {
    AtomicFile::ReadResult read = AtomicFile::Read(path);
    if (!read.ok) return std::nullopt;
    return ParseUser(read.bytes).user;
}

class SavingProcess : public ::testing::Test {
  protected:
    SavingProcess() {
        DataFolder::SetOverride(dir.path());
        UserData::ResetState();
    }
    ~SavingProcess() override {
        DataFolder::ClearOverride();
        UserData::ResetState();
    }
    TempFolder dir;
};

TEST_F(SavingProcess, ProgressFileKilledAtRandomMomentsHoldsTheOldOrTheNewRecord) {
    const std::string path = UserData::FilePath();
    // How long one save takes here (two syncs): the kills spread over about two of them.
    std::vector<double> lengths;
    for (int i = 0; i < 5; ++i) {
        UserData::Data = User{1, 0};  // every record the saver writes is {level, level / 7}
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(UserData::Save());
        lengths.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(lengths.begin(), lengths.end());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> moment(0.0, 2.0 * lengths[2] * 1e6);
    int confirmed = 1;
    const int rounds = KillRounds();
    long long saves = 0;
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = ForkSaver(confirmed, fds[1]);
        close(fds[1]);
        // Once the first save is done the saver is in its stream of saves; the kill lands at a
        // random point of a later one.
        int reported = confirmed, level = 0;
        if (read(fds[0], &level, sizeof level) == static_cast<ssize_t>(sizeof level)) {
            reported = level;
            ++saves;
        }
        SleepMicros(static_cast<long long>(moment(random)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself: " << status;
        while (read(fds[0], &level, sizeof level) == static_cast<ssize_t>(sizeof level)) {
            reported = level;
            ++saves;
        }
        close(fds[0]);

        std::optional<User> loaded = Reload(path);
        ASSERT_TRUE(loaded.has_value()) << "round " << round << ": the file is unreadable";
        // The last reported save, or the one it was making when it died.
        ASSERT_TRUE(*loaded == (User{reported, reported / 7}) ||
                    *loaded == (User{reported + 1, (reported + 1) / 7}))
            << "round " << round << ": loaded " << loaded->HighestLevel << ", last saved "
            << reported;
        confirmed = loaded->HighestLevel;
    }
    // Some kills came after more saves than the first one.
    EXPECT_GT(saves, rounds);
}

TEST_F(SavingProcess, ProgressFileKilledAtEachStepOfTheWrite) {
    using Step = AtomicFile::Step;
    const std::string path = UserData::FilePath();
    for (Step stop :
         {Step::Open, Step::Write, Step::Fsync, Step::Close, Step::Rename, Step::FsyncDir}) {
        // Each round starts from its own old record (a save never lowers what the file holds).
        std::filesystem::remove(path);
        UserData::Data = User{4, 1};
        ASSERT_TRUE(UserData::Save());
        const pid_t pid = fork();
        if (pid == 0) {
            AtomicFile::SetFaultInjector([stop](Step step) {
                if (step == stop) raise(SIGKILL);
                return 0;
            });
            UserData::Data = User{5, 2};
            UserData::Save();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << AtomicFile::StepName(stop);
        // Killed before the rename: the old record; killed after it: the new one.
        const User expected = stop == Step::FsyncDir ? User{5, 2} : User{4, 1};
        EXPECT_EQ(Reload(path), expected) << AtomicFile::StepName(stop);
        // The next run saves over whatever temporary file was left behind.
        UserData::Data = User{6, 3};
        ASSERT_TRUE(UserData::Save()) << AtomicFile::StepName(stop);
        EXPECT_EQ(Reload(path), (User{6, 3}));
        EXPECT_FALSE(tug::testing::Exists(AtomicFile::TempPath(path)))
            << AtomicFile::StepName(stop);
    }
}

}  // namespace
}  // namespace tug
