// Writes the database cannot take now (locked by another process, read-only folder, full disk)
// wait in memory, are seen by every read, and are written on a later frame or on closing.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/log/log.h"
#include "engine/storage/preference_store.h"
#include "tests/storage/mounts.h"
#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

using testing::ScopedMount;
using testing::TempFolder;

/// Another connection holding a write transaction on the store's file.
class WriteLock {
  public:
    // `begin` is the SQL that opens the transaction, so the caller picks the kind of lock. No busy
    // timeout is set on this connection, so a BEGIN that meets another lock fails at once and
    // `held()` stays false.
    WriteLock(const std::string& path, const char* begin) {
        sqlite3_open(path.c_str(), &db_);
        held_ = sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() {
        Release();
        sqlite3_close(db_);
    }
    bool held() const { return held_; }
    // Can be called twice: once `held_` is cleared, the destructor's call sends no second
    // ROLLBACK. Nothing was written in the transaction, so the file keeps its contents.
    void Release() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }

  private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

/// Per-frame tries until the store has written everything (a store that refused a write for
/// another reason than a lock tries every kRefusedRetryFrames frames).
void RunFramesUntilWritten(PreferenceStore& store) {
    // Makes at most kRefusedRetryFrames + 1 tries. The bound lets a store that cannot write end
    // the loop and fail the caller's check on waitingCount() instead of hanging the test.
    for (int frame = 0; frame <= PreferenceStore::kRefusedRetryFrames && store.waitingCount() > 0;
         ++frame) {
        store.RetryWaitingWrites();
    }
}

class WaitingWritesTest : public ::testing::Test {
  protected:
    TempFolder temp_;
    // Built from `temp_`, so it must stay declared after it.
    std::string path_ = temp_.File(PreferenceStore::kFileName);
};

// Both kinds of lock another process can hold: one that lets readers in and one that does not.
class LockedStore : public WaitingWritesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LockedStore, WritesWaitAreReadBackAndLandOnTheFirstFrameAfterTheLockGoes) {
    PreferenceStore store(path_);
    ASSERT_TRUE(store.SetInt("monthNoti", 6));
    ASSERT_TRUE(store.SetString("untouched", "kept"));
    // Taken after the two writes above, so the file already holds monthNoti = 6 and "untouched",
    // which the waiting changes have to hide from reads.
    WriteLock lock(path_, GetParam());
    ASSERT_TRUE(lock.held());

    LogCapture log;
    EXPECT_TRUE(store.SetInt("monthNoti", 7));
    EXPECT_TRUE(store.SetString("KEY_SETTINGS", R"({"SOUND":false})"));
    EXPECT_TRUE(store.DeleteKey("untouched"));
    // A removal waits like a value does: two sets and one delete make three.
    EXPECT_EQ(store.waitingCount(), 3u);
    EXPECT_EQ(store.writeError(), "database is locked");
    // Reads see the waiting values; the database still holds the old ones.
    EXPECT_EQ(store.GetInt("monthNoti"), 7);
    EXPECT_EQ(store.GetString("KEY_SETTINGS"), R"({"SOUND":false})");
    EXPECT_FALSE(store.HasKey("untouched"));
    // The file has monthNoti and "untouched"; the waiting changes add KEY_SETTINGS and take away
    // "untouched", which leaves two.
    ASSERT_EQ(store.Keys().size(), 2u);
    store.RetryWaitingWrites();  // a frame while the lock is still held
    EXPECT_EQ(store.waitingCount(), 3u);
    // One line for the whole wait, naming the store and what waits.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("preference store " + path_ + " is locked"),
              std::string::npos)
        << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("monthNoti = 7"), std::string::npos);

    lock.Release();
    // A single call has to be enough here, although the try just before it failed: after a lock
    // there is no pause of several frames between tries.
    store.RetryWaitingWrites();
    EXPECT_EQ(store.waitingCount(), 0u);
    EXPECT_EQ(store.writeError(), "");
    // A second store does not share the first one's waiting values, so what it reads must have
    // reached the file.
    PreferenceStore other(path_);
    EXPECT_EQ(other.GetInt("monthNoti"), 7);
    EXPECT_EQ(other.GetString("KEY_SETTINGS"), R"({"SOUND":false})");
    EXPECT_FALSE(other.HasKey("untouched"));
}

INSTANTIATE_TEST_SUITE_P(Locks, LockedStore,
                         ::testing::Values("BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"),
                         [](const auto& p) {
                             // The names go by position, so they must keep the order of the values
                             // above: index 0 is BEGIN IMMEDIATE, which still lets readers in.
                             return std::string(p.index == 0 ? "Immediate" : "Exclusive");
                         });

TEST_F(WaitingWritesTest, ALaterWriteAndAnotherProcessesChangeAreBothKept) {
    PreferenceStore store(path_);
    PreferenceStore command(path_);
    store.SetInt("a", 1);
    {
        // Held to the end of this block, so the four changes below all have to wait; the
        // destructor then rolls back.
        WriteLock lock(path_, "BEGIN IMMEDIATE");
        store.SetInt("a", 2);
        store.SetInt("a", 3);  // the later value replaces the waiting one
        store.DeleteAll();
        store.SetInt("b", 4);
    }
    // Lands in the file before the waiting DeleteAll does. If that removal were replayed as
    // "delete whatever is there now", this key would be lost too.
    EXPECT_TRUE(command.SetString("from_command", "x"));
    store.RetryWaitingWrites();
    EXPECT_EQ(store.waitingCount(), 0u);
    // The removal of every key took the keys there were; the command's came after it.
    EXPECT_FALSE(command.HasKey("a"));
    EXPECT_EQ(command.GetInt("b"), 4);
    // `store` was opened before this key existed, so its reads are not limited to what the file
    // held at opening.
    EXPECT_EQ(store.GetString("from_command"), "x");
}

TEST_F(WaitingWritesTest, ClosingGivesUpOnALockThatStaysAndLogsWhatWasNotWritten) {
    {
        PreferenceStore seed(path_);
        seed.SetInt("monthNoti", 3);
    }
    WriteLock lock(path_, "BEGIN IMMEDIATE");
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner block makes the destructor run before the clock is read again, because the
        // wait being measured happens on closing.
        PreferenceStore store(path_);
        store.SetInt("monthNoti", 4);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that closing waited for the lock, the upper one that it gave up in the
    // end.
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "preferences not written to " + path_ +
                                                       " (database is locked): monthNoti = 4"),
              1);
    lock.Release();
    // Still the seeded 3: the value reported as not written did not reach the file by another way.
    EXPECT_EQ(PreferenceStore(path_).GetInt("monthNoti"), 3);
}

TEST_F(WaitingWritesTest, ClosingWritesWhatWaitsOnceTheLockGoesWithinTheWait) {
    {
        PreferenceStore seed(path_);
        seed.SetInt("monthNoti", 3);
    }
    // The child reports through this pipe once it has tried to take the lock. Without it the
    // parent could write before the lock exists, and nothing would wait.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The seed store is closed by now, which matters because an SQLite connection must not be
    // carried across a fork; the child opens its own.
    const pid_t holder = fork();
    if (holder == 0) {
        // Another process: holds a write transaction for a third of a second.
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        const bool held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == 0;
        (void)!write(ready[1], held ? "1" : "0", 1);
        // 300,000 microseconds is 0.3 s, well inside the wait of at least 1.9 s that the test
        // above expects from closing.
        usleep(300'000);
        // Leaves without running the exit handlers and destructors copied from the parent. The end
        // of the process drops its file lock, and the open transaction had changed nothing.
        _exit(held ? 0 : 1);
    }
    char held = 0;
    // Blocks until the child has sent its byte.
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, '1');
    {
        PreferenceStore store(path_);
        store.SetInt("monthNoti", 4);
        EXPECT_EQ(store.waitingCount(), 1u);
    }
    int status = 0;
    waitpid(holder, &status, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(PreferenceStore(path_).GetInt("monthNoti"), 4);
}

// ---------------------------------------------------------------------------------------------
// Read-only folders

/// Values stored before the folder became read-only, in a file left as each way of writing it
/// leaves it.
struct StoredBefore {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    bool writeAheadLog;  ///< the file was last written with a write-ahead log (earlier versions)
};

class ReadOnlyFolder : public WaitingWritesTest,
                       public ::testing::WithParamInterface<StoredBefore> {
  protected:
    void SetUp() override {
        {
            PreferenceStore seed(path_);
            seed.SetString("KEY_SETTINGS", R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})");
            seed.SetInt("monthNoti", 7);
            seed.SetFloat("volume", 0.25f);
        }
        // The journal mode is stored in the file, so later connections find it marked as WAL. The
        // value goes from 7 to 8 and back, which sends real writes through the log yet leaves both
        // parameters with the same expected values.
        if (GetParam().writeAheadLog) {
            sqlite3* db = nullptr;
            sqlite3_open(path_.c_str(), &db);
            sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; UPDATE prefs SET value = 8 WHERE key = "
                         "'monthNoti'; UPDATE prefs SET value = 7 WHERE key = 'monthNoti'",
                         nullptr, nullptr, nullptr);
            // Closing the last connection moves the log into the main file and removes the -wal
            // and -shm files. Reading a WAL file normally needs a -shm file, which cannot be
            // created in a read-only folder.
            sqlite3_close(db);
        }
        // Mounted last, since the seeding above needs a writable folder.
        mount_.emplace(ScopedMount::ReadOnlyBind(temp_.path()));
        if (!mount_->ok()) GTEST_SKIP() << mount_->why();
    }
    // Undone before `temp_` is destroyed, so the folder can be changed again; does nothing if the
    // test has already reset the mount.
    void TearDown() override { mount_.reset(); }

    std::optional<ScopedMount> mount_;
};

TEST_P(ReadOnlyFolder, StoredValuesAreReadAndChangesWaitUntilItCanBeWritten) {
    // Starts before the store is opened, to catch the warning logged on opening.
    LogCapture log;
    PreferenceStore store(path_);
    ASSERT_TRUE(store.IsOpen()) << (log.lines().empty() ? "" : log.lines()[0].text);
    EXPECT_TRUE(store.IsReadOnly());
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "preference store " + path_ + " is read-only"),
              1);
    EXPECT_EQ(store.GetString("KEY_SETTINGS"), R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})");
    EXPECT_EQ(store.GetInt("monthNoti"), 7);
    EXPECT_EQ(store.GetFloat("volume"), 0.25f);
    EXPECT_EQ(store.Keys().size(), 3u);

    log.Clear();
    EXPECT_TRUE(store.SetInt("monthNoti", 8));
    EXPECT_EQ(store.GetInt("monthNoti"), 8);
    EXPECT_EQ(store.waitingCount(), 1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Read-only file system"), 1);
    EXPECT_FALSE(std::filesystem::exists(path_ + "-shm"));

    // The folder can be written again: a later frame writes the change.
    mount_.reset();
    // This refusal was not a lock, so the next try may be many frames away and one call might not
    // write anything.
    RunFramesUntilWritten(store);
    EXPECT_EQ(store.waitingCount(), 0u);
    EXPECT_FALSE(store.IsReadOnly());
    PreferenceStore after(path_);
    EXPECT_EQ(after.GetInt("monthNoti"), 8);
    EXPECT_EQ(after.GetString("KEY_SETTINGS"), R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})");
}

INSTANTIATE_TEST_SUITE_P(Files, ReadOnlyFolder,
                         ::testing::Values(StoredBefore{"RollbackJournal", false},
                                           StoredBefore{"WriteAheadLog", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Small disks

class SmallDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!mount_.ok()) GTEST_SKIP() << mount_.why();
    }
    TempFolder temp_;
    // Declared after `temp_`, whose folder it covers, and before `path_`; members are destroyed in
    // reverse, so the disk is unmounted before the folder is removed.
    ScopedMount mount_ = ScopedMount::SmallDisk(temp_.path(), "64k");
    std::string path_ = temp_.File(PreferenceStore::kFileName);
};

TEST_F(SmallDisk, TheStoreWorksOnA64KiBDisk) {
    {
        PreferenceStore store(path_);
        ASSERT_TRUE(store.IsOpen());
        // 40 rounds of 11 writes are 440 writes to the same 11 keys, so the space used must not
        // grow with each rewrite.
        for (int round = 0; round < 40; ++round) {
            for (int key = 0; key < 10; ++key) {
                ASSERT_TRUE(store.SetInt("key" + std::to_string(key), round));
            }
            store.SetString("KEY_SETTINGS", R"({"SOUND":true,"MUSIC":true,"VIBRATE":true})");
            // The setters also return true for a change that only waits, so this count is what
            // shows that the round reached the disk.
            ASSERT_EQ(store.waitingCount(), 0u) << "round " << round << ": " << store.writeError();
        }
    }
    PreferenceStore again(path_);
    EXPECT_EQ(again.GetInt("key9"), 39);
    EXPECT_EQ(again.Keys().size(), 11u);
}

TEST_F(SmallDisk, AFullDiskKeepsTheChangeAndWritesItOnceThereIsRoom) {
    PreferenceStore store(path_);
    ASSERT_TRUE(store.SetString("KEY_SETTINGS", "before"));
    // Fill what is left of the disk.
    const std::string filler = temp_.File("filler");
    {
        std::FILE* file = std::fopen(filler.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string block(512, 'x');
        // Flushes each block because fwrite may only fill a buffer; the full disk can show up
        // first in fflush. Small blocks leave little room over.
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
               std::fflush(file) == 0) {
        }
        std::fclose(file);
    }
    LogCapture log;
    // Far longer than the stored "before", so that it needs space the disk no longer has.
    const std::string large(6000, 's');
    EXPECT_TRUE(store.SetString("KEY_SETTINGS", large));
    EXPECT_EQ(store.waitingCount(), 1u);
    EXPECT_EQ(store.GetString("KEY_SETTINGS"), large);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "database or disk is full"), 1)
        << (log.lines().empty() ? "" : log.lines()[0].text);
    // The failed write left the old value whole in the file; the new one exists only in the memory
    // of `store`.
    EXPECT_EQ(PreferenceStore(path_).GetString("KEY_SETTINGS"), "before");

    std::filesystem::remove(filler);
    RunFramesUntilWritten(store);
    EXPECT_EQ(store.waitingCount(), 0u);
    EXPECT_EQ(PreferenceStore(path_).GetString("KEY_SETTINGS"), large);
}

}  // namespace
}  // namespace tug
