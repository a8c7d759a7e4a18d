/*
 * Drives the notification service through schedule, cancel, permission and listing calls, and
 * checks each result against what a second service reads back from the same file. Changes take
 * effect in memory at once, while Dispatcher::Pump() stands for the end of a frame, when the file
 * gets written. The tests therefore pump before they build another service on the path or look for
 * the file, unless the first service has already gone out of scope. The later tests cover the
 * process-wide default service and a folder that cannot be written.
 */
#include "sdk/notifications/local_notifications.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log/log.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/kept_copies.h"
#include "sdk/clock/text_file.h"
#include "sdk/dispatcher/dispatcher.h"

namespace tug {
namespace {

// The id keeps its default, so Schedule hands out the next number. The listing tests expect the
// fixed text "Come back" word for word.
LocalNotification Note(std::string title, DateTime when, std::string group = "daily") {
    LocalNotification n;
    n.title = std::move(title);
    n.text = "Come back";
    n.fireTime = when;
    n.group = std::move(group);
    return n;
}

// Process id and test name together give each test its own folder, so tests run side by side do
// not share a file. SetUp only clears leftovers and does not create the folder, so the first write
// has to do that.
class LocalNotificationServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tug_notes_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        path_ = (dir_ / "notifications.json").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(LocalNotificationServiceTest, ScheduleIsKeptInTheDataFolderAcrossStarts) {
    {
        // The block ends this service before the next one loads. Nothing is pumped here, so the
        // schedule must be on disk by the time the service is gone.
        LocalNotificationService service(path_);
        service.RegisterChannel({"daily", "Daily", NotificationImportance::High, "Reminders"});
        LocalNotification later = Note("Late", DateTime::FromCivil(2024, 4, 12, 21));
        later.badgeNumber = 3;
        later.smallIcon = "icon_small";
        EXPECT_EQ(service.Schedule(later), 1);
        // Scheduled second but due first, so the order checked below cannot come from insertion.
        // The trailing 7 is finer than a second and must survive the round trip.
        EXPECT_EQ(service.Schedule(Note("Early", DateTime::FromCivil(2024, 4, 10, 12, 0, 0, 7))),
                  2);
    }
    LocalNotificationService again(path_);
    ASSERT_EQ(again.channels().size(), 1u);
    EXPECT_EQ(again.channels()[0].importance, NotificationImportance::High);
    EXPECT_EQ(again.channels()[0].description, "Reminders");
    const auto list = again.Scheduled();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, "Early");  // earliest first
    EXPECT_EQ(list[0].fireTime, DateTime::FromCivil(2024, 4, 10, 12, 0, 0, 7));
    EXPECT_EQ(list[1].badgeNumber, 3);
    EXPECT_EQ(list[1].smallIcon, "icon_small");
    // A badge that was never set must load as absent, not as 0.
    EXPECT_FALSE(list[0].badgeNumber.has_value());
    // Identifiers go on after the stored ones.
    EXPECT_EQ(again.Schedule(Note("Third", DateTime::FromCivil(2024, 4, 13))), 3);
}

TEST_F(LocalNotificationServiceTest, CancelOneCancelAllAndReplaceById) {
    LocalNotificationService service(path_);
    const int a = service.Schedule(Note("A", DateTime::FromCivil(2024, 4, 10, 12)));
    const int b = service.Schedule(Note("B", DateTime::FromCivil(2024, 4, 10, 21)));
    LocalNotification replacement = Note("B2", DateTime::FromCivil(2024, 4, 11, 9));
    // Scheduling under an id already in use replaces that entry: the count stays 2, and B2 on 11
    // April sorts after A on 10 April.
    replacement.id = b;
    EXPECT_EQ(service.Schedule(replacement), b);
    ASSERT_EQ(service.Scheduled().size(), 2u);
    EXPECT_EQ(service.Scheduled()[1].title, "B2");

    EXPECT_TRUE(service.Cancel(a));
    // The entry is already gone, so a repeated cancel reports false.
    EXPECT_FALSE(service.Cancel(a));
    Dispatcher::Pump();  // the end of the frame writes the file
    // This temporary service sees only what is on disk, while the one above is still alive.
    EXPECT_EQ(LocalNotificationService(path_).Scheduled().size(), 1u);
    service.CancelAll();
    EXPECT_TRUE(service.Scheduled().empty());
    Dispatcher::Pump();
    EXPECT_TRUE(LocalNotificationService(path_).Scheduled().empty());
}

TEST_F(LocalNotificationServiceTest, AnUnreadableScheduleIsSetAsideAndTheServiceStartsEmpty) {
    // Three depths of damage: text that is no JSON, an entry with its fields missing, and a
    // complete entry whose time cannot be read. A single bad entry is enough to reject the whole
    // file.
    const std::vector<std::string> bad = {
        "not json",
        R"({"nextId": 1, "channels": [], "notifications": [{"id": 1}]})",
        R"({"nextId": 2, "channels": [], "notifications": [{"id": 1, "title": "t", "text": "x",
            "fireTime": "tomorrow", "group": "g"}]})",
    };
    // Runs on across the rounds, because copies from earlier rounds stay in the folder: the three
    // files end up as copies 1, 2 and 3.
    int copy = 0;
    for (const std::string& content : bad) {
        ASSERT_TRUE(TextFile::WriteAtomically(path_, content));
        // Capturing starts before the service is built, so errors from loading are counted, and a
        // new capture each round keeps the expected count at 1.
        LogCapture log;
        LocalNotificationService service(path_);
        EXPECT_TRUE(service.Scheduled().empty()) << content;
        EXPECT_EQ(log.CountContaining(LogLevel::Error, path_), 1) << content;
        // Each damaged file gets a copy of its own.
        EXPECT_EQ(TextFile::Read(KeptCopyPath(path_, ++copy)), content);
        // The next change writes a fresh, readable file.
        service.Schedule(Note("A", DateTime::FromCivil(2024, 4, 10, 12)));
        Dispatcher::Pump();
        EXPECT_EQ(LocalNotificationService(path_).Scheduled().size(), 1u);
        std::filesystem::remove(path_);
    }
}

TEST_F(LocalNotificationServiceTest, TheCommandListsTheFileAndLeavesABadOneAlone) {
    {
        LocalNotificationService service(path_);
        service.Schedule(Note("Tug", DateTime::FromCivil(2024, 4, 10, 21)));
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunNotificationsCommand(path_, out, err), 0);
    EXPECT_EQ(out.str(), "2024-04-10 21:00:00  #1  daily  Tug: Come back\n");

    ASSERT_TRUE(TextFile::WriteAtomically(path_, "[1, 2"));
    std::ostringstream out2, err2;
    EXPECT_EQ(RunNotificationsCommand(path_, out2, err2), 1);
    EXPECT_NE(err2.str().find(path_), std::string::npos);
    EXPECT_TRUE(out2.str().empty());
    EXPECT_EQ(TextFile::Read(path_), "[1, 2");  // a listing changes nothing

    std::ostringstream out3, err3;
    // A file that does not exist counts as an empty schedule with exit code 0, unlike the damaged
    // one above, which gives 1.
    EXPECT_EQ(RunNotificationsCommand((dir_ / "none.json").string(), out3, err3), 0);
    EXPECT_EQ(out3.str(), "No notifications scheduled.\n");
}

TEST(LocalNotificationPermissionTest, RequestsGoToTheGivenPermissions) {
    // Declared before the service, which holds a pointer to it, so that it is destroyed after the
    // service.
    TestNotificationPermissions permissions;
    permissions.setAnswer(PermissionStatus::Denied);
    LocalNotificationService service({}, &permissions);
    int answers = 0;
    auto request = service.RequestPermission([&](PermissionStatus) { ++answers; });
    EXPECT_EQ(request->status(), PermissionStatus::RequestPending);
    // The answer set above is not delivered until Update() runs; until then the request is pending
    // and the service's own status is unchanged.
    EXPECT_EQ(service.permission(), PermissionStatus::NotRequested);
    permissions.Update();
    EXPECT_EQ(request->status(), PermissionStatus::Denied);
    EXPECT_EQ(service.permission(), PermissionStatus::Denied);
    EXPECT_EQ(answers, 1);
}

TEST(NotificationListingTest, OneLinePerNotificationEarliestFirst) {
    // The later notification has the lower id and is passed first, so only sorting by time gives
    // the expected order.
    LocalNotification late = Note("Tug", DateTime::FromCivil(2024, 4, 10, 21), "default_channel");
    late.id = 1;
    LocalNotification early = Note("Tug", DateTime::FromCivil(2024, 4, 10, 12, 0, 0, 5));
    early.id = 2;
    EXPECT_EQ(FormatNotificationListing({late, early}),
              "2024-04-10 12:00:00  #2  daily  Tug: Come back\n"
              "2024-04-10 21:00:00  #1  default_channel  Tug: Come back\n");
    EXPECT_EQ(FormatNotificationListing({}), "No notifications scheduled.\n");
}

}  // namespace
}  // namespace tug

namespace tug {
namespace {

TEST(NotificationsTest, TheDefaultServiceKeepsItsScheduleInTheDataFolder) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tug_notifications_data_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // Must come before the default service saves, or the file would land outside the temporary
    // folder.
    DataFolder::SetOverride(dir.string());
    Notifications::Install(nullptr);
    LocalNotification n;
    n.fireTime = DateTime::FromCivil(2024, 4, 10, 12);
    Notifications::service().Schedule(n);
    Dispatcher::Pump();  // the file is written at the end of the frame
    EXPECT_TRUE(std::filesystem::exists(dir / "notifications.json"));

    auto own = std::make_unique<LocalNotificationService>();
    // Ownership moves into Install below, so the address is kept here for the comparison.
    NotificationService* ownPtr = own.get();
    auto previous = Notifications::Install(std::move(own));
    EXPECT_NE(previous, nullptr);
    EXPECT_EQ(&Notifications::service(), ownPtr);
    // The installed service and the folder override are process-wide, so both are reset for tests
    // that follow in the same process.
    Notifications::Install(nullptr);
    DataFolder::ClearOverride();
    std::filesystem::remove_all(dir);
}

TEST_F(LocalNotificationServiceTest, RefusedSavesSayItOnceUntilASaveWorksAgain) {
    // The data folder's place is taken by a file, so nothing can be written under it.
    std::filesystem::create_directories(dir_.parent_path());
    { std::ofstream(dir_.string()) << "not a folder"; }
    LogCapture log;
    LocalNotificationService service(path_);
    for (int day = 1; day <= 5; ++day) {  // a frame each
        service.Schedule(Note("Day", DateTime::FromCivil(2024, 4, day, 12)));
        Dispatcher::Pump();
    }
    // Five frames failed to save, yet only the first failure is logged.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "could not be saved"), 1);
    EXPECT_EQ(service.Scheduled().size(), 5u);  // the schedule itself goes on

    std::filesystem::remove(dir_);
    std::filesystem::create_directories(dir_);
    service.Schedule(Note("Saved", DateTime::FromCivil(2024, 4, 9, 12)));
    Dispatcher::Pump();
    // Five entries from the failed frames plus the new one: a save writes the whole schedule, so
    // nothing refused earlier is lost.
    EXPECT_EQ(LocalNotificationService(path_).Scheduled().size(), 6u);

    std::filesystem::remove_all(dir_);
    { std::ofstream(dir_.string()) << "not a folder"; }
    service.Schedule(Note("Again", DateTime::FromCivil(2024, 4, 10, 12)));
    Dispatcher::Pump();
    // The successful save in between re-armed the message, so this new failure adds a second line
    // to the same capture.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "could not be saved"), 2);
    std::filesystem::remove(dir_);
}

}  // namespace
}  // namespace tug
