/*
 * Builds the reminder schedule for what is left of the current month and hands it to the
 * notification service. Start sets up the service, channels and permission request, then I_OnInit
 * compares the stored month with the current one and decides whether to rebuild. A rebuild walks
 * the days from currentDay on, and each reminder passes through TrySend to the two
 * SendNotification overloads. The day being built travels in the member dateValue, not in a
 * parameter, so it must be set before FireTime runs. The current date is read only in Configure,
 * while the hour comes from the calendar at build time.
 */
#include "services/notifications/notification_manager.h"

#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/os/os.h"
#include "sdk/clock/tamper_resistant_clock.h"

namespace tug {

TUG_COMPONENT(NotificationManager, Component)

Ref<NotificationManager> NotificationManager::instance;

// The two weekday hours are exposed here as fields; the weekend hours are fixed in WeekendSlots.
void NotificationManager::Reflect(TypeBuilder<NotificationManager>& t) {
    t.field("data", &NotificationManager::data)
        .field("contents", &NotificationManager::contents)
        .field("channelId", &NotificationManager::channelId)
        .field("target12am", &NotificationManager::target12am)
        .field("target9pm", &NotificationManager::target9pm)
        .method("ScheduleNotification", &NotificationManager::ScheduleNotification)
        .method("I_OnInit", &NotificationManager::I_OnInit);
}

NotificationManager::NotificationManager() : NotificationManager(Dependencies{}) {}

NotificationManager::NotificationManager(Dependencies dependencies) {
    // The defaults go in before Configure, which overwrites only what the caller supplied, so
    // prefs_ and random_ are usable even with empty Dependencies.
    prefs_ = &playerPrefs_;
    random_ = [](int min, int maxExclusive) { return Random::Range(min, maxExclusive); };
    Configure(std::move(dependencies));
}

void NotificationManager::Configure(Dependencies dependencies) {
    if (dependencies.manager != nullptr) manager = dependencies.manager;
    if (dependencies.calendar != nullptr) calendar_ = dependencies.calendar;
    if (dependencies.prefs != nullptr) prefs_ = dependencies.prefs;
    if (dependencies.random) random_ = std::move(dependencies.random);
    if (!dependencies.appDisplayName.empty()) {
        appDisplayName_ = std::move(dependencies.appDisplayName);
    }
    // Read after calendar_ may have been replaced, so the date comes from the new calendar.
    const DateTime now = Calendar().LocalNow();
    currentDay = now.day();
    currentMonth = now.month();
    currentYear = now.year();
}

DeviceClock& NotificationManager::Calendar() const {
    return calendar_ != nullptr ? *calendar_ : Clocks::device();
}

void NotificationManager::Start() {
    // A duplicate leaves before it touches the service; otherwise its own build could cancel and
    // replace the first manager's schedule.
    if (instance && instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    // The process's service is looked up only here, so until Start a manager without an injected
    // service has none, and the methods that use it check for null.
    if (manager == nullptr) manager = &Notifications::service();
    if (!isInited) OnInitChannelNoti();
    // Scheduling does not wait for the answer: I_OnInit runs while the request may still be
    // pending.
    StartCoroutine(RequesttPermissionRoutine());
    I_OnInit();
}

void NotificationManager::OnDestroy() {
    // A destroyed duplicate must not clear the reference to the manager that is still running.
    if (instance.get() == this) instance.reset();
}

// Polls the request once per frame and ends at once when there is no service and so no request.
Routine NotificationManager::RequesttPermissionRoutine() {
    const auto request = RequesttPermission();
    while (request && request->status() == PermissionStatus::RequestPending) {
        co_await NextFrame{};
    }
}

Routine NotificationManager::NotificationScheduleRoutine() {
    NotificationSchedule();
    co_await NextFrame{};
}

void NotificationManager::OnInitChannelNoti() {
    if (data != nullptr && manager != nullptr) {
        for (const NotiData& entry : data->dataList) {
            manager->RegisterChannel({entry.channelID, entry.channelName,
                                      NotificationImportance::Default, entry.channelDes});
        }
    }
    // Also set when there was no configuration or service, so Start and ScheduleNotification do
    // not try again.
    isInited = true;
}

std::shared_ptr<const PermissionRequest> NotificationManager::RequesttPermission() {
    if (manager == nullptr) return nullptr;
    return manager->RequestPermission();
}

bool NotificationManager::IsScheduleDue() const {
    // The year is compared first: stored 11/2024 is due in 1/2025 although 1 < 11. A stored month
    // later than the current one, as after the clock was set back, is not due. Absent keys read as
    // 0 and 0, which counts as never scheduled.
    return (monthNoti == 0 && yearNoti == 0) || currentYear > yearNoti ||
           (currentYear == yearNoti && currentMonth > monthNoti);
}

void NotificationManager::I_OnInit() {
    monthNoti = prefs_->GetInt(kMonthKey, 0);
    yearNoti = prefs_->GetInt(kYearKey, 0);
    if (IsScheduleDue()) {
        ScheduleNotification();
    } else if (manager != nullptr && manager->scheduleLost()) {
        // The month counts as scheduled, but what was scheduled could not be read back.
        Log::Warningf(
            "NotificationManager: the stored schedule was lost; scheduling {:04}-{:02} again",
            currentYear, currentMonth);
        ScheduleNotification();
    }
    if (manager != nullptr && manager->openedFromNotification()) manager->RemoveAllDisplayed();
}

void NotificationManager::ScheduleNotification() {
    if (!isInited) OnInitChannelNoti();
    if (isActiveAndEnabled()) {
        StartCoroutine(NotificationScheduleRoutine());
    } else {
        NotificationSchedule();
    }
}

// Each limit is one below a slot's hour, so a slot whose hour has begun is dropped: h = 15 leaves
// 19 and 22, and h = 22 leaves none. The iterator offsets rely on the list being in ascending
// order of hour.
std::vector<NotiDataConfig> NotificationManager::WeekendSlots(int h, bool wholeDay) {
    const std::vector<NotiDataConfig> all = {{NotiType::WEEKEND_11AM, 11},
                                             {NotiType::WEEKEND_15PM, 15},
                                             {NotiType::WEEKEND_19PM, 19},
                                             {NotiType::WEEKEND_22PM, 22}};
    if (wholeDay || h <= 10) return all;
    if (h <= 14) return {all.begin() + 1, all.end()};
    if (h <= 18) return {all.begin() + 2, all.end()};
    if (h <= 21) return {all.begin() + 3, all.end()};
    return {};
}

void NotificationManager::NotificationSchedule() {
    if (manager != nullptr) manager->CancelAll();
    const int h = Calendar().LocalNow().hour();
    // The month is stored before the days are built, so a reminder that fails below does not make
    // the month due again.
    monthNoti = currentMonth;
    yearNoti = currentYear;
    ScheduleNotiSaveData();

    const int lastDay = DateTime::DaysInMonth(currentYear, currentMonth);
    for (int d = currentDay; d <= lastDay; ++d) {
        // FireTime and the error text in TrySend read this member, so it has to change before each
        // day's calls.
        dateValue = DateTime::FromCivil(currentYear, currentMonth, d);
        const bool today = d == currentDay;
        if (!CheckWeekend(dateValue)) {
            // Today gets only the hours not yet begun: at 9 both reminders, at 15 only the evening
            // one, at 21 neither. The limits 11 and 20 are literals that go with the default
            // targets 12 and 21 and do not follow those fields.
            if (!today || h <= 11) {
                SetUpNoti12amAnd9pm(NotiType::DAILY_12_AM, NotiType::DAILY_9_PM, false);
            } else if (h <= 20) {
                SetUpNoti12amAnd9pm(NotiType::NONE, NotiType::DAILY_9_PM, false);
            }
        } else {
            SetUpNotiWeekend(WeekendSlots(h, !today), false);
        }
    }
}

// Shifts the current time by differences instead of composing a date. With currentDay 10,
// dateValue on the 12th and the clock at 14:35:20 on the 10th, hourTarget 12 adds 2 days, then -2
// hours, -35 minutes and -20 seconds, giving 12:00:00 on the 12th.
DateTime NotificationManager::FireTime(int hourTarget, bool isNexMonth) const {
    DateTime time = Calendar().LocalNow();
    if (isNexMonth) time = time.AddMonths(1);
    time = time.AddDays(dateValue.day() - currentDay);
    time = time.AddHours(hourTarget - time.hour());
    return time.AddMinutes(-time.minute()).AddSeconds(-time.second());
}

bool NotificationManager::CheckWeekend(DateTime date) {
    const DayOfWeek day = date.dayOfWeek();
    return day == DayOfWeek::Saturday || day == DayOfWeek::Sunday;
}

void NotificationManager::TrySend(NotiType type, int hour, bool isNexMonth) {
    try {
        // FireTime is evaluated inside the try, so a failing date calculation also costs just this
        // one reminder.
        SendNotification(type, FireTime(hour, isNexMonth));
    } catch (const std::exception& e) {
        Log::Errorf("NotificationManager: could not schedule {} on {:04}-{:02}-{:02} at {}:00: {}",
                    NotiTypeName(type), dateValue.year(), dateValue.month(), dateValue.day(), hour,
                    e.what());
    }
}

void NotificationManager::SetUpNoti12amAnd9pm(NotiType type12, NotiType type9, bool isNexMonth) {
    // NONE leaves out the noon reminder once its hour has begun today; type9 has no such check.
    if (type12 != NotiType::NONE) TrySend(type12, target12am, isNexMonth);
    TrySend(type9, target9pm, isNexMonth);
}

void NotificationManager::SetUpNotiWeekend(const std::vector<NotiDataConfig>& listData,
                                           bool isNexMonth) {
    for (const NotiDataConfig& slot : listData) TrySend(slot.type, slot.time, isNexMonth);
}

void NotificationManager::SendNotification(NotiType notiType, DateTime fireTime) {
    if (data == nullptr) return;
    const NotiData* entry = data->FindByType(notiType);
    if (entry == nullptr) return;  // a kind without configuration is skipped
    // Checked after the configuration lookup, so a kind without an entry is skipped quietly even
    // when there are no texts.
    if (contents.empty()) throw std::out_of_range("there are no reminder texts");
    const int index = random_(0, static_cast<int>(contents.size()));
    // The random source can be injected, so its result is checked before indexing: with 3 texts,
    // an index of 3 throws and TrySend logs it.
    if (index < 0 || index >= static_cast<int>(contents.size())) {
        throw std::out_of_range("reminder text index " + std::to_string(index));
    }
    const std::string& title =
        appDisplayName_.empty() ? Os::appInfo().displayName() : appDisplayName_;
    SendNotification(title, contents[static_cast<std::size_t>(index)], fireTime, std::nullopt,
                     false, entry->channelID, entry->smallIconName, entry->largeIconName);
}

void NotificationManager::SendNotification(const std::string& title, const std::string& body,
                                           DateTime deliveryTime, std::optional<int> badgeNumber,
                                           bool /*reschedule*/, const std::string& groupId,
                                           const std::string& smallIcon,
                                           const std::string& largeIcon) {
    if (manager == nullptr) return;
    std::optional<LocalNotification> notification = manager->CreateNotification();
    if (!notification) return;
    notification->title = title;
    notification->text = body;
    // The parameter is called groupId here so that channelId means the member, the fallback for
    // entries without a channel.
    notification->group = groupId.empty() ? channelId : groupId;
    notification->fireTime = deliveryTime;
    notification->smallIcon = smallIcon;
    notification->largeIcon = largeIcon;
    if (badgeNumber) notification->badgeNumber = badgeNumber;
    manager->Schedule(std::move(*notification));
}

// IsScheduleDue reads both values as one date, so they must be written together.
void NotificationManager::ScheduleNotiSaveData() {
    prefs_->SetInt(kMonthKey, monthNoti);
    prefs_->SetInt(kYearKey, yearNoti);
}

void NotificationManager::CancelPendingNotificationItem(int id) {
    if (manager != nullptr) manager->Cancel(id);
}

}  // namespace tug
