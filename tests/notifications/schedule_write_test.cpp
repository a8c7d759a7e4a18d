#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "sdk/dispatcher/dispatcher.h"
#include "sdk/notifications/local_notifications.h"

namespace tug {
namespace {

// The schedule file is written once for all the changes of a frame, at the end of the frame
// (the next Dispatcher::Pump), and whatever still waits when the service goes away.
class ScheduleWrites : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = Dispatcher::Install(std::make_unique<MainThreadDispatcher>());
        dir_ = std::filesystem::temp_directory_path() /
               ("tug_schedule_writes_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "notifications.json").string();
    }
    void TearDown() override {
        Dispatcher::Install(std::move(previous_));
        std::filesystem::remove_all(dir_);
    }
    static LocalNotification At(int day) {
        LocalNotification n;
        n.title = "Day " + std::to_string(day);
        n.fireTime = DateTime::FromCivil(2024, 4, day, 12);
        return n;
    }
    std::size_t StoredCount() const {
        const auto stored = ReadScheduleFile(path_);
        return stored ? stored->notifications.size() : 0;
    }

    std::unique_ptr<MainThreadDispatcher> previous_;
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(ScheduleWrites, AFrameOfChangesIsWrittenOnceAtItsEnd) {
    LocalNotificationService service(path_);
    service.RegisterChannel({"daily", "Daily", NotificationImportance::High, "Reminders"});
    for (int day = 1; day <= 20; ++day) service.Schedule(At(day));
    service.Cancel(3);
    EXPECT_FALSE(std::filesystem::exists(path_));  // nothing written during the frame
    EXPECT_EQ(Dispatcher::main().pending(), 1u);   // one write waits, not one per change

    Dispatcher::Pump();
    EXPECT_EQ(StoredCount(), 19u);
    EXPECT_EQ(ReadScheduleFile(path_)->channels.size(), 1u);

    // A frame without changes writes nothing.
    std::filesystem::remove(path_);
    Dispatcher::Pump();
    EXPECT_FALSE(std::filesystem::exists(path_));

    service.CancelAll();
    Dispatcher::Pump();
    EXPECT_EQ(StoredCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(path_));
}

TEST_F(ScheduleWrites, WhatWaitsIsWrittenWhenTheServiceGoesAway) {
    {
        LocalNotificationService service(path_);
        service.Schedule(At(1));
        service.Schedule(At(2));
    }
    EXPECT_EQ(StoredCount(), 2u);
    // The write queued by the service that is gone does nothing (and touches no freed memory).
    std::filesystem::remove(path_);
    Dispatcher::Pump();
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(LocalNotificationService(path_).Scheduled().size(), 0u);
}

}  // namespace
}  // namespace tug
