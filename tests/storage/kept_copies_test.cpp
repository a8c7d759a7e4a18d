// Keeping damaged files aside: every copy is kept under its own number, oldest first, up to the
// limit; past it the oldest goes, with one log line. Entries are renamed, never read.
#include "engine/storage/kept_copies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/log/log.h"
#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

class KeptCopiesTest : public ::testing::Test {
  protected:
    /// Puts a damaged file with `text` at the path and keeps it aside.
    KeptCopy KeepDamaged(const std::string& text) {
        testing::WriteWhole(path_, text);
        return KeepAside(path_);
    }

    testing::TempFolder temp_;
    std::string path_ = temp_.File("saveData.json");
};

TEST_F(KeptCopiesTest, EachDamagedFileGetsTheNextNumber) {
    EXPECT_EQ(KeptCopyPath(path_, 1), path_ + ".bad");
    EXPECT_EQ(KeptCopyPath(path_, 2), path_ + ".bad.2");
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        const KeptCopy kept = KeepDamaged("damage " + std::to_string(n));
        ASSERT_TRUE(kept.ok) << kept.error;
        EXPECT_EQ(kept.path, KeptCopyPath(path_, n));
        EXPECT_TRUE(kept.dropped.empty());
        EXPECT_FALSE(testing::Exists(path_));
    }
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        EXPECT_EQ(testing::ReadWhole(KeptCopyPath(path_, n)), "damage " + std::to_string(n));
    }
}

TEST_F(KeptCopiesTest, PastTheLimitTheOldestIsDroppedWithALogLineAndTheRestMoveDown) {
    for (int n = 1; n <= kMaxKeptCopies; ++n) KeepDamaged("damage " + std::to_string(n));
    LogCapture log;
    const KeptCopy kept = KeepDamaged("damage 6");
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_EQ(kept.path, KeptCopyPath(path_, kMaxKeptCopies));
    EXPECT_EQ(kept.dropped, path_ + ".bad");
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Dropped " + path_ + ".bad, the oldest"), 1);
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        EXPECT_EQ(testing::ReadWhole(KeptCopyPath(path_, n)), "damage " + std::to_string(n + 1));
    }
    EXPECT_FALSE(testing::Exists(KeptCopyPath(path_, kMaxKeptCopies + 1)));
}

TEST_F(KeptCopiesTest, AGapLeftByHandKeepsTheOrderOldestFirst) {
    KeepDamaged("first");
    KeepDamaged("second");
    std::filesystem::remove(KeptCopyPath(path_, 1));  // the player removed the oldest
    EXPECT_EQ(KeepDamaged("third").path, KeptCopyPath(path_, 3));
    KeepDamaged("fourth");
    KeepDamaged("fifth");
    // Five is taken: the copies close up, and nothing but the oldest would be dropped.
    const KeptCopy kept = KeepDamaged("sixth");
    EXPECT_TRUE(kept.dropped.empty());
    EXPECT_EQ(kept.path, KeptCopyPath(path_, 5));
    const char* order[] = {"second", "third", "fourth", "fifth", "sixth"};
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(testing::ReadWhole(KeptCopyPath(path_, n)), order[n - 1]);
}

TEST_F(KeptCopiesTest, SpecialEntriesAreRenamedNotRead) {
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    ASSERT_TRUE(KeepAside(path_).ok);  // a read of the FIFO would wait here for ever
    struct stat st {};
    ASSERT_EQ(lstat(KeptCopyPath(path_, 1).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    std::filesystem::create_symlink("/dev/zero", path_);
    EXPECT_EQ(KeepAside(path_).path, KeptCopyPath(path_, 2));
    EXPECT_TRUE(std::filesystem::is_symlink(KeptCopyPath(path_, 2)));

    std::filesystem::create_directories(path_ + "/inside");
    EXPECT_EQ(KeepAside(path_).path, KeptCopyPath(path_, 3));
    EXPECT_TRUE(std::filesystem::is_directory(KeptCopyPath(path_, 3) + "/inside"));
}

TEST_F(KeptCopiesTest, NothingToKeepIsAnErrorNamingThePath) {
    const KeptCopy kept = KeepAside(path_);
    EXPECT_FALSE(kept.ok);
    EXPECT_EQ(kept.error,
              "cannot keep " + path_ + " aside as " + path_ + ".bad: there is nothing to keep");
}

}  // namespace
}  // namespace tug
