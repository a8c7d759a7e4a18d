#pragma once
// Local notifications: the device's service for reminders posted at a set time, and its desktop
// stand-in.
//
// On the desktop nothing is shown; the schedule is kept in a JSON file in the data folder (the
// file is replaced whole after each frame that changed it) so that `tug notifications` can list
// what a phone would show and when.
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/os/notification_permission.h"
#include "sdk/clock/date_time.h"
#include "sdk/notifications/schedule_file.h"

namespace tug {

/// Reads a schedule file without changing it; an absent file is an empty schedule. nullopt, with
/// the reason in `error`, when the file cannot be read or is not a schedule. Only a regular file
/// of a sane size is read (ReadDataFile).
std::optional<StoredSchedule> ReadScheduleFile(const std::string& path,
                                               std::string* error = nullptr);

/// The operations the game uses.
class NotificationService {
  public:
    virtual ~NotificationService() = default;

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual std::vector<NotificationChannel> channels() const = 0;
    /// A blank notification to fill in, or nullopt when the service cannot make one.
    virtual std::optional<LocalNotification> CreateNotification() = 0;
    /// Schedules it; returns its identifier.
    virtual int Schedule(LocalNotification notification) = 0;
    virtual void CancelAll() = 0;
    /// False when no notification had that identifier.
    virtual bool Cancel(int id) = 0;
    /// Everything scheduled, earliest first.
    virtual std::vector<LocalNotification> Scheduled() const = 0;

    /// Asks the operating system for the permission to post. The request stays RequestPending
    /// until the answer arrives on a later frame; then `callback` runs once.
    virtual std::shared_ptr<const PermissionRequest> RequestPermission(
        std::function<void(PermissionStatus)> callback = {}) = 0;
    /// The last answer to a permission request (NotRequested before the first).
    virtual PermissionStatus permission() const = 0;

    /// True when what was scheduled earlier is gone because the stored schedule could not be
    /// read, until everything is cancelled (the start of a new schedule).
    virtual bool scheduleLost() const { return false; }

    /// True when the game was opened by tapping one of its notifications.
    virtual bool openedFromNotification() const = 0;
    /// Removes the notifications shown in the system's tray.
    virtual void RemoveAllDisplayed() = 0;
};

/// The desktop stand-in.
class LocalNotificationService final : public NotificationService {
  public:
    /// With an empty `schedulePath` the schedule lives in memory only. Otherwise it is read from
    /// that file; a file that cannot be read logs one error naming it, is kept aside
    /// (KeepAside: "<schedulePath>.bad", "<schedulePath>.bad.2", ...) and the service starts
    /// empty, with scheduleLost() true. Permission requests go to
    /// `permissions`, or to the operating system's (Os::notificationPermissions()) when null.
    explicit LocalNotificationService(std::string schedulePath = {},
                                      NotificationPermissions* permissions = nullptr);
    /// Writes what is still waiting to be written.
    ~LocalNotificationService() override;
    LocalNotificationService(const LocalNotificationService&) = delete;
    LocalNotificationService& operator=(const LocalNotificationService&) = delete;

    void RegisterChannel(const NotificationChannel& channel) override;
    std::vector<NotificationChannel> channels() const override { return channels_; }
    std::optional<LocalNotification> CreateNotification() override;
    int Schedule(LocalNotification notification) override;
    void CancelAll() override;
    bool Cancel(int id) override;
    std::vector<LocalNotification> Scheduled() const override;

    std::shared_ptr<const PermissionRequest> RequestPermission(
        std::function<void(PermissionStatus)> callback = {}) override;
    PermissionStatus permission() const override;

    bool scheduleLost() const override { return scheduleLost_; }
    bool openedFromNotification() const override { return openedFromNotification_; }
    void RemoveAllDisplayed() override { ++displayedRemovals_; }

    // ---- simulation ----
    /// Set from the command line ("--opened-from-notification").
    void setOpenedFromNotification(bool value) { openedFromNotification_ = value; }
    int displayedRemovals() const { return displayedRemovals_; }
    const std::string& schedulePath() const { return path_; }
    /// Writes the file now when a change waits for the end of the frame (the next
    /// Dispatcher::Pump, where it is written otherwise).
    void WritePending();

  private:
    void Load();
    /// Marks the file for writing at the end of the frame.
    void Save();
    NotificationPermissions& permissions() const;

    std::string path_;
    std::vector<NotificationChannel> channels_;
    std::vector<LocalNotification> scheduled_;
    int nextId_ = 1;
    bool scheduleLost_ = false;
    /// True after a save failed: the same failure on each later change is not logged again.
    bool saveFailing_ = false;
    bool writePending_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for the queued write
    NotificationPermissions* permissions_;
    bool openedFromNotification_ = false;
    int displayedRemovals_ = 0;
};

/// The process's notification service: the desktop stand-in keeping its schedule in
/// "notifications.json" in the data folder, unless another one was installed.
class Notifications {
  public:
    static constexpr const char* kScheduleFileName = "notifications.json";
    static NotificationService& service();
    /// Uses `service` from now on (nullptr: the desktop stand-in again, created on next use).
    /// Returns the one installed before, if it was installed this way.
    static std::unique_ptr<NotificationService> Install(
        std::unique_ptr<NotificationService> service);
};

/// The text of `tug notifications`: one line per notification, earliest first, as
/// "2024-04-10 21:00:00  #3  default_channel  Title: text"; "No notifications scheduled." when
/// there are none.
std::string FormatNotificationListing(std::vector<LocalNotification> notifications);

/// `tug notifications`: prints the listing of the schedule file to `out` and returns 0; a file
/// that cannot be read is reported on `err` with exit code 1 (the file is left as it is).
int RunNotificationsCommand(const std::string& schedulePath, std::ostream& out, std::ostream& err);

}  // namespace tug
