#pragma once
// NotificationManager: the month's reminder notifications.
//
// Reminders are scheduled for the rest of the current calendar month: 12:00 and 21:00 on
// weekdays, 11:00, 15:00, 19:00 and 22:00 on weekends, each titled with the application's name
// and carrying a random reminder text. The schedule is built at most once per calendar month, at
// the first start in that month ("monthNoti" / "YeahNoti" remember which month), and every build
// first cancels whatever was scheduled before. Nothing schedules the next month in advance.
//
// Everything the manager reads from outside is injected: the notification service, the device's
// calendar, the preference store, the random source and the application's display name. A
// manager made by the engine (from a scene) uses the process's own: Notifications::service(),
// Clocks::device(), PlayerPrefs, Random and Os::appInfo().
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "sdk/clock/date_time.h"
#include "sdk/clock/device_clock.h"
#include "sdk/notifications/local_notifications.h"
#include "services/collections/preferences.h"
#include "services/notifications/notification_config.h"

namespace tug {

template <class T>
class TypeBuilder;

class NotificationManager : public MonoBehaviour {
  public:
    static constexpr const char* kMonthKey = "monthNoti";
    static constexpr const char* kYearKey = "YeahNoti";

    struct Dependencies {
        NotificationService* manager = nullptr;
        DeviceClock* calendar = nullptr;
        Preferences* prefs = nullptr;
        /// A whole number from `min` to `maxExclusive - 1`; the engine's shared source by default.
        std::function<int(int min, int maxExclusive)> random;
        /// The notifications' title; the operating system's display name of the app when empty.
        std::string appDisplayName;
    };

    /// With the process's own services. Reads the local date (`currentDay`, `currentMonth`,
    /// `currentYear`) from the calendar.
    NotificationManager();
    explicit NotificationManager(Dependencies dependencies);
    /// Replaces the services (members left empty keep theirs) and reads the date again.
    void Configure(Dependencies dependencies);

    static void Reflect(TypeBuilder<NotificationManager>& t);

    /// Start, before the first frame: becomes `instance` (a second manager destroys its object),
    /// survives scene loads, registers the channels, asks for the permission and schedules.
    void Start() override;
    void OnDestroy() override;

    // ---- the steps of Start, in order ----
    /// Registers one channel per configuration entry, in list order, and sets `isInited`.
    void OnInitChannelNoti();
    /// Asks for the permission to post; the caller waits while the request is pending. The
    /// answer is not used.
    std::shared_ptr<const PermissionRequest> RequesttPermission();
    /// Schedules the month when it is due, or again when the service lost the stored schedule,
    /// then clears the shown notifications when the game was opened from one.
    void I_OnInit();
    /// True when the stored month is before the current one (or nothing was ever scheduled).
    bool IsScheduleDue() const;

    /// Registers the channels if needed, then builds the schedule (as a routine on an active
    /// manager, at once otherwise; the building itself happens before this returns either way).
    void ScheduleNotification();
    /// The schedule builder: cancels everything, stores the month, schedules each remaining day.
    void NotificationSchedule();

    void SendNotification(NotiType notiType, DateTime fireTime);
    void SendNotification(const std::string& title, const std::string& body, DateTime deliveryTime,
                          std::optional<int> badgeNumber, bool reschedule,
                          const std::string& channelId, const std::string& smallIcon,
                          const std::string& largeIcon);

    /// `hourTarget`:00 on the day in `dateValue`, worked out from the current local time
    /// (`isNexMonth` adds a month first). The fraction of a second of the current time stays.
    DateTime FireTime(int hourTarget, bool isNexMonth) const;
    static bool CheckWeekend(DateTime date);
    void SetUpNoti12amAnd9pm(NotiType type12, NotiType type9, bool isNexMonth);
    void SetUpNotiWeekend(const std::vector<NotiDataConfig>& listData, bool isNexMonth);
    void ScheduleNotiSaveData();
    void CancelPendingNotificationItem(int id);

    /// The weekend slots still ahead of hour `h` (all four when `wholeDay`).
    static std::vector<NotiDataConfig> WeekendSlots(int h, bool wholeDay);

    // ---- fields, as declared ----
    std::shared_ptr<NotificationConfig> data;
    std::vector<std::string> contents;
    NotificationService* manager = nullptr;
    bool isInited = false;
    std::string channelId = "default_channel";
    int monthNoti = 0;
    int yearNoti = 0;
    int target12am = 12;
    int target9pm = 21;
    int currentDay = 0;
    int currentMonth = 0;
    int currentYear = 0;
    DateTime dateValue;

    /// The single instance (set when the manager starts); none once it is destroyed.
    static Ref<NotificationManager> instance;

  private:
    /// Waits while the permission request is pending.
    Routine RequesttPermissionRoutine();
    /// The schedule builder as a waiting routine: builds, then waits one frame.
    Routine NotificationScheduleRoutine();

    DeviceClock& Calendar() const;
    // One kind at one time; a failure is logged and the rest of the schedule goes on.
    void TrySend(NotiType type, int hour, bool isNexMonth);

    PlayerPrefsPreferences playerPrefs_;
    DeviceClock* calendar_ = nullptr;
    Preferences* prefs_ = nullptr;
    std::function<int(int, int)> random_;
    std::string appDisplayName_;
};

}  // namespace tug
