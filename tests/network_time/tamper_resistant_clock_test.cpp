/*
 * Tests a clock that keeps time from an anchor, a pairing of device time with a monotonic count,
 * so that changing the device date does not move it. The anchor is saved to a file and taken up
 * again by later clocks of the same boot; a new boot, a count that went back or an unreadable file
 * leads to a new anchor. Hand-driven time sources make the arithmetic exact. The remaining tests
 * cover the text file helper beneath it and the global registry through which clocks are
 * installed.
 */
#include "sdk/clock/tamper_resistant_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log/log.h"
#include "engine/storage/data_folder.h"
#include "sdk/clock/text_file.h"

namespace tug {
namespace {

// Gives each test its own anchor path and two sources moved by hand: a device clock at 12:00 UTC
// in a UTC+2 zone, and a monotonic count under the boot id "boot-a". Clocks built in one test
// share all three, which is how a program restart is imitated.
class AnchoredClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tug_clock_" + std::to_string(::getpid()) + "_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An anchor left by an aborted run would be resumed, and the first clock of a test would
        // no longer report a new one.
        std::filesystem::remove_all(dir_);
        path_ = (dir_ / "clock.json").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::string path_;
    ManualDeviceClock device_{DateTime::FromCivil(2024, 5, 1, 12), 7200};
    ManualMonotonicSource mono_{"boot-a", 1'000'000};
};

TEST_F(AnchoredClockTest, IgnoresWallClockChangesWithinOneBoot) {
    {
        // The inner scope ends this clock before the next is built, so the second can know the
        // anchor only from the file.
        AnchoredClock first(device_, mono_, path_);
        EXPECT_TRUE(first.anchoredNow());
        EXPECT_EQ(first.UtcNow(), DateTime::FromCivil(2024, 5, 1, 12));
        EXPECT_EQ(first.Now(), DateTime::FromCivil(2024, 5, 1, 14));  // UTC+2
    }
    // The player moves the date a week ahead; one real minute passes.
    device_.Advance(7 * 86400.0);
    mono_.Advance(60.0);
    AnchoredClock second(device_, mono_, path_);
    EXPECT_FALSE(second.anchoredNow());
    // The anchor's 12:00 plus the 60 monotonic seconds gives 12:01; the week added to the device
    // clock has no effect.
    EXPECT_EQ(second.UtcNow(), DateTime::FromCivil(2024, 5, 1, 12, 1));
    mono_.Advance(0.5);
    EXPECT_EQ(second.UtcNow(), DateTime::FromCivil(2024, 5, 1, 12, 1, 0, 500000));
}

TEST_F(AnchoredClockTest, TakesANewAnchorAfterARestart) {
    { AnchoredClock first(device_, mono_, path_); }
    device_.Advance(3600.0);
    mono_.Reboot("boot-b", 5'000'000);
    // A count from another boot cannot be compared with the anchor's, so the device time, now
    // 13:00, is accepted as the new start.
    AnchoredClock second(device_, mono_, path_);
    EXPECT_TRUE(second.anchoredNow());
    EXPECT_EQ(second.UtcNow(), DateTime::FromCivil(2024, 5, 1, 13));
    // The new anchor is what the next start of the same boot goes on from.
    mono_.Advance(10.0);
    device_.Advance(-86400.0);
    AnchoredClock third(device_, mono_, path_);
    EXPECT_FALSE(third.anchoredNow());
    // 13:00:00 from the second anchor plus 10 s, although the device clock now stands a day back.
    EXPECT_EQ(third.UtcNow(), DateTime::FromCivil(2024, 5, 1, 13, 0, 10));
}

TEST_F(AnchoredClockTest, AnUnknownBootOrACountThatWentBackReanchors) {
    { AnchoredClock first(device_, mono_, path_); }
    mono_.Reboot("boot-a", 0);  // same id, but the count is below the anchor's
    EXPECT_TRUE(AnchoredClock(device_, mono_, path_).anchoredNow());
    mono_.Reboot("", 10);
    { AnchoredClock unknown(device_, mono_, path_); }
    // Nothing moved since the previous clock, yet it anchors again: an empty boot id does not
    // count as a match.
    EXPECT_TRUE(AnchoredClock(device_, mono_, path_).anchoredNow());
}

TEST_F(AnchoredClockTest, ACorruptAnchorIsKeptAsideWithOneError) {
    ASSERT_TRUE(TextFile::WriteAtomically(path_, "{ not json"));
    LogCapture log;
    AnchoredClock clock(device_, mono_, path_);
    EXPECT_TRUE(clock.anchoredNow());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, path_), 1);
    // The unreadable content is moved to a .bad file beside the original, so it remains available
    // for inspection.
    EXPECT_EQ(TextFile::Read(path_ + ".bad"), "{ not json");
    // A fresh anchor was written in its place.
    EXPECT_FALSE(AnchoredClock(device_, mono_, path_).anchoredNow());
}

TEST(TextFileTest, WriteReplacesWholeAndLeavesNoTempFile) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tug_textfile_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "sub" / "a.json").string();
    // The folder "sub" does not exist yet, so the write has to create it. The longer text goes
    // first because a shorter one written over it in place would leave old bytes at the end.
    ASSERT_TRUE(TextFile::WriteAtomically(path, "first, longer content"));
    ASSERT_TRUE(TextFile::WriteAtomically(path, "second"));
    EXPECT_EQ(TextFile::Read(path), "second");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::string error;
    EXPECT_FALSE(TextFile::Read((dir / "missing").string(), &error).has_value());
    EXPECT_FALSE(error.empty());
    // A folder in the way of the file: the write fails and says so.
    std::filesystem::create_directories(dir / "taken");
    EXPECT_FALSE(TextFile::WriteAtomically((dir / "taken").string(), "x", &error));
    EXPECT_NE(error.find("taken"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tug

namespace tug {
namespace {

TEST(ClocksTest, InstalledClocksAreUsedUntilPutBack) {
    auto device = std::make_unique<ManualDeviceClock>(DateTime::FromCivil(2030, 1, 2), 0);
    auto trusted = std::make_unique<ManualTamperResistantClock>(DateTime::FromCivil(2030, 1, 1));
    // The two clocks are set a day apart so that mixing them up would show.
    Clocks::Install(std::move(device), std::move(trusted));
    EXPECT_EQ(Clocks::device().UtcNow(), DateTime::FromCivil(2030, 1, 2));
    EXPECT_EQ(Clocks::tamperResistant().Now(), DateTime::FromCivil(2030, 1, 1));
    // Null pointers bring back the default clocks. Without this, later tests in the process would
    // still see the year 2030.
    Clocks::Install(nullptr, nullptr);
    EXPECT_NE(Clocks::device().UtcNow(), DateTime::FromCivil(2030, 1, 2));
}

TEST(ClocksTest, TheDefaultAnchorLivesInTheDataFolder) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tug_clocks_data_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    DataFolder::SetOverride(dir.string());
    // Resetting after the override keeps a default clock tied to another folder from being reused
    // here.
    Clocks::Install(nullptr, nullptr);
    const DateTime before = Clocks::device().UtcNow();
    const DateTime trusted = Clocks::tamperResistant().UtcNow();
    // The device is read first and the empty folder forces a fresh anchor, so the second reading
    // cannot be earlier; 5 s is slack for a slow machine.
    EXPECT_GE(trusted, before);
    EXPECT_LT(trusted.SecondsSince(before), 5.0);
    EXPECT_TRUE(std::filesystem::exists(dir / "clock_anchor.json"));
    // Drops the clocks that use this folder before the override ends and the folder is deleted.
    Clocks::Install(nullptr, nullptr);
    DataFolder::ClearOverride();
    std::filesystem::remove_all(dir);
}

TEST(AnchoredClockWithoutFolderTest, AnEmptyPathKeepsTheAnchorInMemoryQuietly) {
    ManualDeviceClock device(DateTime::FromCivil(2024, 5, 1), 0);
    ManualMonotonicSource mono;
    LogCapture log;
    AnchoredClock clock(device, mono, "");
    mono.Advance(2.0);
    // With no file to use, the clock still counts from its anchor: midnight plus 2 s.
    EXPECT_EQ(clock.UtcNow(), DateTime::FromCivil(2024, 5, 1, 0, 0, 2));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace tug
