/*
 * Checks how NotificationManager plans a month of reminders by running it against a local service,
 * a clock set by hand, in-memory preferences and a scripted random source. Start wires these
 * together, sets the clock, supplies the entries and texts, then calls OnInitChannelNoti and
 * I_OnInit. The tests read the outcome back from the service, mostly as text lines compared with
 * ExpectedApril, which works the month out by its own arithmetic. Preferences and service belong
 * to the fixture, so a second Start within a test acts as a later launch that finds what the
 * earlier one stored.
 */
#include "services/notifications/notification_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/log/log.h"
#include "engine/os/os.h"
#include "sdk/dispatcher/dispatcher.h"
#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

// April 2024 has 30 days and starts on a Monday; May 2024 starts on a Wednesday.
constexpr int kApril = 4;
constexpr int kYear = 2024;

// Weekday of a day of April 2024, 0 = Monday .. 6 = Sunday, worked out without DateTime.
int AprilWeekday(int day) {
    // Valid for this month only, because the 1st is a Monday: day 1 gives 0, and day 13 gives 12 %
    // 7 = 5, a Saturday.
    return (day - 1) % 7;
}

// The name and description are built from entry.channelID rather than from `channel`, which has
// already been moved from by then.
NotiData Entry(NotiType type, std::string channel) {
    NotiData entry;
    entry.notiType = type;
    entry.channelID = std::move(channel);
    entry.channelName = entry.channelID + " name";
    entry.channelDes = entry.channelID + " description";
    entry.smallIconName = NotiTypeName(type);  // lets the test read the kind back
    entry.largeIconName = "large";
    return entry;
}

// One scheduled notification as "2024-04-10T21:00:00 DAILY_9_PM".
std::string Line(const LocalNotification& n) {
    // The first 19 characters run up to the seconds, so a fraction of a second in the fire time
    // can't make a line differ from the expected one.
    return n.fireTime.ToIsoString().substr(0, 19) + " " + n.smallIcon;
}
// The expected side of the comparison: it yields the same text from a whole hour and a kind,
// without a notification.
std::string Line(int month, int day, int hour, NotiType type) {
    return DateTime::FromCivil(kYear, month, day, hour).ToIsoString() + " " + NotiTypeName(type);
}

// What the month's schedule should hold in April 2024 from `startDay` at `hour` on.
std::vector<std::string> ExpectedApril(int startDay, int hour) {
    std::vector<std::string> lines;
    for (int d = startDay; d <= 30; ++d) {
        // Only the first day is filtered by hour; later days get their full set. From the 10th at
        // 13, noon is dropped because 13 > 11, while 21:00 stays because 13 <= 20.
        const bool today = d == startDay;
        if (AprilWeekday(d) < 5) {
            if (!today || hour <= 11) lines.push_back(Line(kApril, d, 12, NotiType::DAILY_12_AM));
            if (!today || hour <= 20) lines.push_back(Line(kApril, d, 21, NotiType::DAILY_9_PM));
        } else {
            // Hours must rise here, since the tests compare whole lists element by element and
            // expect the schedule in time order.
            const std::pair<int, NotiType> slots[] = {{11, NotiType::WEEKEND_11AM},
                                                      {15, NotiType::WEEKEND_15PM},
                                                      {19, NotiType::WEEKEND_19PM},
                                                      {22, NotiType::WEEKEND_22PM}};
            for (const auto& [slotHour, type] : slots) {
                if (!today || hour < slotHour) lines.push_back(Line(kApril, d, slotHour, type));
            }
        }
    }
    return lines;
}

// Everything a launch leaves behind lives in this fixture, and gtest builds a new one for each
// test, so state carries over between Start calls but not between tests.
class NotificationManagerTest : public ::testing::Test {
  protected:
    // Six kinds share two channels. The order matters: one test edits dataList[1] and counts on it
    // being DAILY_9_PM, and another expects "daily" to be registered before "weekend".
    NotificationManagerTest() {
        for (NotiType type : {NotiType::DAILY_12_AM, NotiType::DAILY_9_PM}) {
            config_->dataList.push_back(Entry(type, "daily"));
        }
        for (NotiType type : {NotiType::WEEKEND_11AM, NotiType::WEEKEND_15PM,
                              NotiType::WEEKEND_19PM, NotiType::WEEKEND_22PM}) {
            config_->dataList.push_back(Entry(type, "weekend"));
        }
    }

    // One start of the game at local time `now`, up to the end of the schedule routine.
    std::unique_ptr<NotificationManager> Start(DateTime now) {
        calendar_.SetLocal(now);
        NotificationManager::Dependencies deps;
        deps.manager = service_;
        deps.calendar = &calendar_;
        deps.prefs = &prefs_;
        // Records the range asked for and returns a fixed index, which makes the chosen text
        // predictable. It captures the fixture, so a manager must not be used after the fixture is
        // gone.
        deps.random = [this](int min, int maxExclusive) {
            randomCalls_.emplace_back(min, maxExclusive);
            return nextRandom_;
        };
        deps.appDisplayName = "Tug";
        auto manager = std::make_unique<NotificationManager>(deps);
        // The manager shares config_ with the fixture, so a test changes the entries by editing
        // config_ before it calls Start. Entries and texts have to be in place before I_OnInit,
        // which builds the schedule from them.
        manager->data = config_;
        manager->contents = {"Come back!", "Your puzzle waits"};
        manager->OnInitChannelNoti();
        manager->I_OnInit();
        return manager;
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& n : service_->Scheduled()) lines.push_back(Line(n));
        return lines;
    }

    // Declared ahead of ownService_, which keeps a pointer to it: members are built in this order
    // and destroyed in reverse, so the permissions outlive the service.
    TestNotificationPermissions permissions_;
    LocalNotificationService ownService_{{}, &permissions_};
    // The service that Start and Lines use. A test can point it at a service of its own, but must
    // point it elsewhere before using either again once that one is destroyed.
    NotificationService* service_ = &ownService_;
    ManualDeviceClock calendar_{DateTime::FromCivil(2024, 1, 1), 3600};
    MemoryPreferences prefs_;
    std::shared_ptr<NotificationConfig> config_ = std::make_shared<NotificationConfig>();
    int nextRandom_ = 1;
    std::vector<std::pair<int, int>> randomCalls_;
};

TEST_F(NotificationManagerTest, FirstStartOnWednesdayThe10thAt13) {
    const auto manager = Start(DateTime::FromCivil(kYear, kApril, 10, 13));
    const auto lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), Line(kApril, 10, 21, NotiType::DAILY_9_PM));  // today: 21:00 only
    EXPECT_EQ(lines, ExpectedApril(10, 13));
    // The 10th adds one, the 14 weekdays after it two each, and the 6 weekend days four each: 1 +
    // 28 + 24 = 53, the total other tests build on.
    EXPECT_EQ(lines.size(), 1u + 14 * 2 + 6 * 4);
    EXPECT_EQ(prefs_.GetInt("monthNoti"), kApril);
    EXPECT_EQ(prefs_.GetInt("YeahNoti"), kYear);
    EXPECT_EQ(manager->monthNoti, kApril);
    EXPECT_EQ(manager->yearNoti, kYear);
}

TEST_F(NotificationManagerTest, EachNotificationCarriesTitleTextGroupAndIcons) {
    nextRandom_ = 1;
    config_->dataList[1].channelID = "";  // DAILY_9_PM without a channel identifier
    Start(DateTime::FromCivil(kYear, kApril, 10, 13));
    const auto list = service_->Scheduled();
    ASSERT_EQ(list.size(), 53u);
    for (const auto& n : list) {
        EXPECT_EQ(n.title, "Tug");
        EXPECT_EQ(n.text, "Your puzzle waits");
        EXPECT_EQ(n.largeIcon, "large");
        EXPECT_FALSE(n.badgeNumber.has_value());
        const bool daily9 = n.smallIcon == std::string("DAILY_9_PM");
        // smallIcon carries the kind's name, which singles out the entry whose channel was changed
        // above. The others are told apart by weekday, since weekend kinds fire only on Saturday
        // and Sunday.
        EXPECT_EQ(n.group, daily9 ? "default_channel"
                                  : (n.fireTime.dayOfWeek() == DayOfWeek::Saturday ||
                                             n.fireTime.dayOfWeek() == DayOfWeek::Sunday
                                         ? "weekend"
                                         : "daily"));
    }
    ASSERT_EQ(randomCalls_.size(), 53u);
    // The upper bound is exclusive, so (0, 2) covers both indexes of the two texts. The 53 calls
    // mean one pick per notification, not one for the whole month.
    EXPECT_EQ(randomCalls_.front(), std::make_pair(0, 2));
}

TEST_F(NotificationManagerTest, ChannelsAreRegisteredOncePerEntryInListOrder) {
    const auto manager = Start(DateTime::FromCivil(kYear, kApril, 10, 13));
    EXPECT_TRUE(manager->isInited);
    const auto channels = service_->channels();
    ASSERT_EQ(channels.size(), 2u);  // entries of one channel share it
    EXPECT_EQ(channels[0].id, "daily");
    EXPECT_EQ(channels[0].name, "daily name");
    EXPECT_EQ(channels[0].description, "daily description");
    EXPECT_EQ(channels[1].id, "weekend");
}

TEST_F(NotificationManagerTest, SecondStartInTheSameMonthChangesNothing) {
    Start(DateTime::FromCivil(kYear, kApril, 10, 13));
    // A rebuild on the 20th would begin with the 20th, so an equal list starting on the 10th shows
    // that nothing was planned anew.
    const auto before = Lines();
    const int writes = prefs_.writes();
    const auto again = Start(DateTime::FromCivil(kYear, kApril, 20, 9));
    EXPECT_FALSE(again->IsScheduleDue());
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(prefs_.writes(), writes);
}

TEST_F(NotificationManagerTest, FirstStartOfTheNextMonthCancelsAndSchedulesTheWholeMonth) {
    Start(DateTime::FromCivil(kYear, kApril, 10, 13));
    Start(DateTime::FromCivil(kYear, 5, 1, 9));  // Wednesday 1 May, 09:00
    const auto list = service_->Scheduled();
    ASSERT_FALSE(list.empty());
    // April reminders left in place would fail here, which is how the test sees that the old month
    // was cancelled before the new one was added.
    for (const auto& n : list) EXPECT_EQ(n.fireTime.month(), 5) << Line(n);
    EXPECT_EQ(Line(list.front()), Line(5, 1, 12, NotiType::DAILY_12_AM));
    EXPECT_EQ(Line(list.back()), Line(5, 31, 21, NotiType::DAILY_9_PM));  // Friday the 31st
    // 23 weekdays and 8 weekend days.
    EXPECT_EQ(list.size(), 23u * 2 + 8 * 4);
    EXPECT_EQ(prefs_.GetInt("monthNoti"), 5);
}

// A stored month counts as due when it lies before the current one, with the year compared first:
// 12/2023 is due in April 2024 although 12 > 4, and 1/2025 is not although 1 < 4.
TEST_F(NotificationManagerTest, DueRuleAcrossYears) {
    struct Case {
        int storedMonth, storedYear;
        bool due;
    };
    const Case cases[] = {{0, 0, true},     {3, 2024, true},  {4, 2024, false}, {5, 2024, false},
                          {12, 2023, true}, {1, 2025, false}, {0, 2024, true}};
    for (const auto& c : cases) {
        prefs_ = MemoryPreferences();
        prefs_.SetInt("monthNoti", c.storedMonth);
        prefs_.SetInt("YeahNoti", c.storedYear);
        // Clears the previous case's reminders, which would otherwise make a case that isn't due
        // look scheduled.
        ownService_.CancelAll();
        // Monday the 29th at 8 still leaves two slots on that day and two on the 30th, so a due
        // start can't come out empty merely for lack of time.
        const auto manager = Start(DateTime::FromCivil(kYear, kApril, 29, 8));
        EXPECT_EQ(!service_->Scheduled().empty(), c.due) << c.storedMonth << "/" << c.storedYear;
    }
}

TEST_F(NotificationManagerTest, SaturdayAt23SchedulesNothingForToday) {
    Start(DateTime::FromCivil(kYear, kApril, 13, 23));
    const auto lines = Lines();
    EXPECT_EQ(lines, ExpectedApril(13, 23));
    // At 23 the last Saturday slot, 22:00, has passed, so the list opens with Sunday's first.
    EXPECT_EQ(lines.front(), Line(kApril, 14, 11, NotiType::WEEKEND_11AM));
}

TEST_F(NotificationManagerTest, SundayAt16KeepsTheEveningSlotsOnly) {
    Start(DateTime::FromCivil(kYear, kApril, 14, 16));
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], Line(kApril, 14, 19, NotiType::WEEKEND_19PM));
    EXPECT_EQ(lines[1], Line(kApril, 14, 22, NotiType::WEEKEND_22PM));
    EXPECT_EQ(lines[2], Line(kApril, 15, 12, NotiType::DAILY_12_AM));
    EXPECT_EQ(lines, ExpectedApril(14, 16));
}

TEST_F(NotificationManagerTest, TodaysSlotsByHour) {
    struct Case {
        int day, hour;
        std::size_t today;
    };
    // Tuesday the 2nd and Saturday the 6th at the edges of each band.
    const Case cases[] = {{2, 0, 2},  {2, 11, 2}, {2, 12, 1}, {2, 20, 1}, {2, 21, 0},
                          {6, 10, 4}, {6, 11, 3}, {6, 14, 3}, {6, 15, 2}, {6, 18, 2},
                          {6, 19, 1}, {6, 21, 1}, {6, 22, 0}};
    for (const auto& c : cases) {
        // Forgetting the stored month makes each case due again. The old reminders need no
        // clearing here, as a due start cancels them itself.
        prefs_ = MemoryPreferences();
        Start(DateTime::FromCivil(kYear, kApril, c.day, c.hour, 59, 59));
        std::size_t today = 0;
        for (const auto& n : service_->Scheduled()) today += n.fireTime.day() == c.day;
        EXPECT_EQ(today, c.today) << "day " << c.day << " hour " << c.hour;
    }
}

TEST_F(NotificationManagerTest, LastDayAt22SchedulesNothingButCountsTheMonth) {
    const auto manager = Start(DateTime::FromCivil(kYear, kApril, 30, 22));  // Tuesday
    EXPECT_TRUE(service_->Scheduled().empty());
    // The month is recorded even though no slot was left, so further starts in April don't count
    // as due.
    EXPECT_EQ(prefs_.GetInt("monthNoti"), kApril);
    EXPECT_EQ(prefs_.GetInt("YeahNoti"), kYear);
}

TEST_F(NotificationManagerTest, FireTimeKeepsTheFractionOfTheCurrentSecond) {
    const auto manager = Start(DateTime::FromCivil(kYear, kApril, 10, 13, 27, 45, 500000));
    const auto list = service_->Scheduled();
    ASSERT_FALSE(list.empty());
    // Minutes and seconds are cut to zero but the half second stays: a start at 13:27:45.5 gives
    // 21:00:00.5.
    EXPECT_EQ(list.front().fireTime, DateTime::FromCivil(kYear, kApril, 10, 21, 0, 0, 500000));
    // dateValue picks the day, while the fraction still comes from the clock: this midnight has
    // none, yet the results below carry the half second.
    manager->dateValue = DateTime::FromCivil(kYear, kApril, 12);
    EXPECT_EQ(manager->FireTime(12, false),
              DateTime::FromCivil(kYear, kApril, 12, 12, 0, 0, 500000));
    // Passing true moves the result one month on, from 12 April to 12 May.
    EXPECT_EQ(manager->FireTime(9, true), DateTime::FromCivil(kYear, 5, 12, 9, 0, 0, 500000));
}

TEST_F(NotificationManagerTest, KindsWithoutAnEntryAreSkippedSilently) {
    std::erase_if(config_->dataList,
                  [](const NotiData& e) { return e.notiType == NotiType::WEEKEND_22PM; });
    LogCapture log;
    Start(DateTime::FromCivil(kYear, kApril, 10, 13));
    // Each of the 6 weekend days loses its 22:00 slot, leaving 47.
    EXPECT_EQ(service_->Scheduled().size(), 53u - 6);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(NotificationManagerTest, AnUnreadableScheduleIsBuiltAgainThoughTheMonthCountsAsScheduled) {
    tug::testing::TempFolder temp;
    const std::string path = temp.File("notifications.json");
    {
        // The inner block ends this service before the file is overwritten. A write still waiting
        // is done when the service goes away, so it can't land on top of the broken text.
        LocalNotificationService stored(path, &permissions_);
        service_ = &stored;
        Start(DateTime::FromCivil(kYear, kApril, 10, 13));
        ASSERT_FALSE(stored.Scheduled().empty());
    }
    // The text stops in the middle of a key, so it can't be parsed as JSON.
    tug::testing::WriteWhole(path, R"({"nextId": 54, "channels": [], "notific)");

    // A later start in the same month finds the stored schedule gone.
    LocalNotificationService reloaded(path, &permissions_);
    // service_ still points at `stored`, which ended with the block, so it has to be redirected
    // before Start or Lines uses it.
    service_ = &reloaded;
    ASSERT_TRUE(reloaded.Scheduled().empty());
    LogCapture log;
    const auto manager = Start(DateTime::FromCivil(kYear, kApril, 20, 9));
    // The preferences still name April, so the rebuild below comes from the lost file and not from
    // the month rule.
    EXPECT_FALSE(manager->IsScheduleDue());
    EXPECT_EQ(Lines(), ExpectedApril(20, 9));
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "stored schedule was lost"), 1);
    // Read back fine, the next start leaves it alone.
    Dispatcher::Pump();  // the end of the frame writes the file
    LocalNotificationService next(path, &permissions_);
    service_ = &next;
    Start(DateTime::FromCivil(kYear, kApril, 21, 9));
    // The list still begins on the 20th; a rebuild on the 21st would have left that day out.
    EXPECT_EQ(Lines(), ExpectedApril(20, 9));
}

// Fails to schedule one notification in every `period`.
class FlakyService final : public NotificationService {
  public:
    // `period` must be at least 1, since Schedule divides by it; 1 makes every call fail.
    explicit FlakyService(int period) : period_(period) {}
    void RegisterChannel(const NotificationChannel& c) override { inner_.RegisterChannel(c); }
    std::vector<NotificationChannel> channels() const override { return inner_.channels(); }
    std::optional<LocalNotification> CreateNotification() override {
        return inner_.CreateNotification();
    }
    int Schedule(LocalNotification n) override {
        // Throws before the inner service is reached, so a failed call leaves no entry behind.
        // With a period of 10, calls 10, 20, 30, 40 and 50 of the 53 fail, which is where the 5
        // below comes from.
        if (++calls_ % period_ == 0) throw std::runtime_error("the service is busy");
        return inner_.Schedule(std::move(n));
    }
    void CancelAll() override { inner_.CancelAll(); }
    bool Cancel(int id) override { return inner_.Cancel(id); }
    std::vector<LocalNotification> Scheduled() const override { return inner_.Scheduled(); }
    std::shared_ptr<const PermissionRequest> RequestPermission(
        std::function<void(PermissionStatus)> cb) override {
        return inner_.RequestPermission(std::move(cb));
    }
    PermissionStatus permission() const override { return inner_.permission(); }
    bool openedFromNotification() const override { return false; }
    void RemoveAllDisplayed() override {}

  private:
    LocalNotificationService inner_;
    int period_;
    int calls_ = 0;
};

TEST_F(NotificationManagerTest, AFailedNotificationIsLoggedAndTheRestStillScheduled) {
    FlakyService flaky(10);
    service_ = &flaky;
    LogCapture log;
    Start(DateTime::FromCivil(kYear, kApril, 10, 13));
    EXPECT_EQ(service_->Scheduled().size(), 53u - 5);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "the service is busy"), 5);
}

TEST_F(NotificationManagerTest, TheTitleDefaultsToTheAppsDisplayName) {
    ScopedTestOs os;
    os.appInfo().setDisplayName("Tug Deluxe");
    calendar_.SetLocal(DateTime::FromCivil(kYear, kApril, 30, 13));
    // Built by hand because Start always sets the title to "Tug". There is no random source, and
    // with a single text the pick makes no difference.
    NotificationManager manager({service_, &calendar_, &prefs_, nullptr, ""});
    manager.data = config_;
    manager.contents = {"x"};
    manager.I_OnInit();
    // On the 30th at 13 only the 21:00 slot is left in the month.
    ASSERT_EQ(service_->Scheduled().size(), 1u);
    EXPECT_EQ(service_->Scheduled()[0].title, "Tug Deluxe");
}

TEST_F(NotificationManagerTest, NoReminderTextsIsAnErrorPerNotification) {
    calendar_.SetLocal(DateTime::FromCivil(kYear, kApril, 30, 13));
    NotificationManager::Dependencies deps{service_, &calendar_, &prefs_, nullptr, "Tug"};
    NotificationManager manager(deps);
    // `contents` is left unset, so the single reminder still to come has no text to draw from and
    // is logged instead of scheduled.
    manager.data = config_;
    LogCapture log;
    manager.I_OnInit();
    EXPECT_TRUE(service_->Scheduled().empty());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no reminder texts"), 1);  // 21:00 only
}

TEST_F(NotificationManagerTest, OpenedFromANotificationClearsTheShownOnes) {
    Start(DateTime::FromCivil(kYear, kApril, 10, 13));
    EXPECT_EQ(ownService_.displayedRemovals(), 0);
    ownService_.setOpenedFromNotification(true);
    // The month is already scheduled by now, so clearing the shown notifications doesn't depend on
    // a new schedule being due.
    Start(DateTime::FromCivil(kYear, kApril, 11, 13));
    EXPECT_EQ(ownService_.displayedRemovals(), 1);
}

TEST_F(NotificationManagerTest, PermissionRequestStaysPendingUntilTheServiceAnswers) {
    const auto manager = Start(DateTime::FromCivil(kYear, kApril, 10, 13));
    // Sets the answer without delivering it; the request only sees it once Update runs, which
    // gives the test a moment to observe the pending state.
    permissions_.setAnswer(PermissionStatus::Denied);
    const auto request = manager->RequesttPermission();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->status(), PermissionStatus::RequestPending);
    permissions_.Update();
    EXPECT_EQ(request->status(), PermissionStatus::Denied);
    EXPECT_EQ(service_->Scheduled().size(), 53u);  // a refusal changes nothing in the schedule
}

TEST(NotiDataConfigTest, ConstructionOrderAndLookup) {
    const NotiDataConfig slot(NotiType::WEEKEND_15PM, 15);
    EXPECT_EQ(slot.type, NotiType::WEEKEND_15PM);
    EXPECT_EQ(slot.time, 15);
    // Both arguments are plain integers, so swapping month and year would compile; the two checks
    // below pin the order.
    const ScheduleNotificationProfile profile(4, 2024);
    EXPECT_EQ(profile.month, 4);
    EXPECT_EQ(profile.year, 2024);

    NotificationConfig config;
    EXPECT_EQ(config.FindByType(NotiType::DAILY_12_AM), nullptr);
    config.dataList = {Entry(NotiType::DAILY_9_PM, "a"), Entry(NotiType::DAILY_12_AM, "b"),
                       Entry(NotiType::DAILY_12_AM, "c")};
    ASSERT_NE(config.FindByType(NotiType::DAILY_12_AM), nullptr);
    // Two entries have this kind and the earlier one in the list wins, so "b" is found and "c" is
    // never reached.
    EXPECT_EQ(config.FindByType(NotiType::DAILY_12_AM)->ChannelID(), "b");
    EXPECT_EQ(config.FindByType(NotiType::OFFLINE_3_DAY), nullptr);
}

}  // namespace
}  // namespace tug
