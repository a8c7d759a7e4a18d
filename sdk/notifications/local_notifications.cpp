/*
 * Keeps channels and scheduled notifications in memory and mirrors them to one schedule file. The
 * constructor loads the file, each change goes through Save, and WritePending later serializes the
 * whole state, so a change is in memory at once but on disk only after the queued write or the
 * destructor. Notifications holds the process-wide service, while RunNotificationsCommand reads a
 * schedule file directly without creating a service.
 */
#include "sdk/notifications/local_notifications.h"

#include <algorithm>
#include <ostream>

#include "engine/log/log.h"
#include "engine/os/os.h"
#include "engine/storage/data_file.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/kept_copies.h"
#include "sdk/clock/text_file.h"
#include "sdk/dispatcher/dispatcher.h"

namespace tug {
namespace {

// Equal times are ordered by id, so the listing and the saved file do not depend on the order in
// which notifications were scheduled.
void SortByTime(std::vector<LocalNotification>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const LocalNotification& a, const LocalNotification& b) {
                         if (a.fireTime != b.fireTime) return a.fireTime < b.fireTime;
                         return a.id < b.id;
                     });
}

}  // namespace

LocalNotificationService::LocalNotificationService(std::string schedulePath,
                                                   NotificationPermissions* permissions)
    : path_(std::move(schedulePath)), permissions_(permissions) {
    if (!path_.empty()) Load();
}

std::optional<StoredSchedule> ReadScheduleFile(const std::string& path, std::string* error) {
    const DataFileRead read = ReadDataFile(path);
    if (read.notFound) return StoredSchedule{};  // nothing scheduled yet
    // Holds the read error unless the bytes were read, in which case the parser's message replaces
    // it.
    std::string why = read.error;
    if (read) {
        ScheduleParse parsed = ParseScheduleFile(read.bytes, path);
        if (parsed.schedule) return std::move(parsed.schedule);
        why = std::move(parsed.error);
    }
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
}

void LocalNotificationService::Load() {
    std::string error;
    auto schedule = ReadScheduleFile(path_, &error);
    if (!schedule) {
        scheduleLost_ = true;
        // The file must be moved out of the way here: the next save writes to path_ and would
        // replace the content that could not be read.
        const KeptCopy kept = KeepAside(path_);
        Log::Errorf("Notification schedule not read: {}; starting with none, {}", error,
                    kept ? "the file is kept as " + kept.path : kept.error);
        return;
    }
    channels_ = std::move(schedule->channels);
    scheduled_ = std::move(schedule->notifications);
    nextId_ = schedule->nextId;
}

LocalNotificationService::~LocalNotificationService() {
    // The queued write does nothing once alive_ is gone, so a change from the last frame has to be
    // written here.
    WritePending();
}

void LocalNotificationService::Save() {
    // A second change in the same frame needs no task of its own, because the queued one
    // serializes the state as it is when it runs.
    if (path_.empty() || writePending_) return;
    // The changes of one frame are written once, when the frame is over.
    writePending_ = true;
    // The dispatcher may run this task after the service is destroyed. The weak pointer then fails
    // to lock, and `this` is not touched.
    Dispatcher::main().Enqueue([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) WritePending();
    });
}

void LocalNotificationService::WritePending() {
    if (!writePending_) return;
    // Cleared before the attempt, so a failed write is not repeated by itself. The state stays in
    // memory, and the next change queues a write of all of it.
    writePending_ = false;
    const std::string text = SerializeScheduleFile({channels_, Scheduled(), nextId_});
    std::string error;
    if (!TextFile::WriteAtomically(path_, text, &error)) {
        // A failing disk fails every later save as well; one line says it all.
        if (!saveFailing_) Log::Errorf("Notification schedule could not be saved: {}", error);
        saveFailing_ = true;
        return;
    }
    // A success ends the quiet period, so the next failure is logged again.
    saveFailing_ = false;
}

void LocalNotificationService::RegisterChannel(const NotificationChannel& channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [&](const NotificationChannel& c) { return c.id == channel.id; });
    // Registering a known id replaces the channel where it stands, so ids stay unique and the
    // order is kept.
    if (it != channels_.end()) {
        *it = channel;
    } else {
        channels_.push_back(channel);
    }
    Save();
}

std::optional<LocalNotification> LocalNotificationService::CreateNotification() {
    return LocalNotification{};
}

int LocalNotificationService::Schedule(LocalNotification notification) {
    // Zero or a negative id asks for a new one. With nextId_ at 3, id 0 becomes 3 and nextId_ 4; a
    // caller's own id 10 then lifts nextId_ to 11, so generated ids do not collide with it.
    if (notification.id <= 0) notification.id = nextId_++;
    nextId_ = std::max(nextId_, notification.id + 1);
    auto it = std::find_if(scheduled_.begin(), scheduled_.end(),
                           [&](const LocalNotification& n) { return n.id == notification.id; });
    const int id = notification.id;
    if (it != scheduled_.end()) {
        *it = std::move(notification);
    } else {
        scheduled_.push_back(std::move(notification));
    }
    Save();
    return id;
}

void LocalNotificationService::CancelAll() {
    // Channels and nextId_ stay, so identifiers already handed out are not given again.
    scheduled_.clear();
    scheduleLost_ = false;
    Save();
}

bool LocalNotificationService::Cancel(int id) {
    const auto removed =
        std::erase_if(scheduled_, [&](const LocalNotification& n) { return n.id == id; });
    if (removed == 0) return false;
    Save();
    return true;
}

std::vector<LocalNotification> LocalNotificationService::Scheduled() const {
    // Sorts a copy; scheduled_ itself keeps its insertion order.
    auto list = scheduled_;
    SortByTime(list);
    return list;
}

NotificationPermissions& LocalNotificationService::permissions() const {
    return permissions_ != nullptr ? *permissions_ : Os::notificationPermissions();
}

std::shared_ptr<const PermissionRequest> LocalNotificationService::RequestPermission(
    std::function<void(PermissionStatus)> callback) {
    return permissions().Request(std::move(callback));
}

PermissionStatus LocalNotificationService::permission() const {
    return permissions().status();
}

namespace {
std::unique_ptr<NotificationService>& InstalledService() {
    static std::unique_ptr<NotificationService> service;
    return service;
}
}  // namespace

NotificationService& Notifications::service() {
    auto& installed = InstalledService();
    // Created on first use, which is also when the schedule file is read. After Install(nullptr)
    // the next call comes through here again and reads the file anew.
    if (!installed) {
        installed = std::make_unique<LocalNotificationService>(DataFolder::Join(kScheduleFileName));
    }
    return *installed;
}

std::unique_ptr<NotificationService> Notifications::Install(
    std::unique_ptr<NotificationService> service) {
    auto previous = std::move(InstalledService());
    InstalledService() = std::move(service);
    return previous;
}

int RunNotificationsCommand(const std::string& schedulePath, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto schedule = ReadScheduleFile(schedulePath, &error);
    if (!schedule) {
        err << "tug notifications: cannot read " << schedulePath << ": " << error << "\n";
        return 1;
    }
    out << FormatNotificationListing(schedule->notifications);
    return 0;
}

std::string FormatNotificationListing(std::vector<LocalNotification> notifications) {
    if (notifications.empty()) return "No notifications scheduled.\n";
    SortByTime(notifications);
    std::string out;
    for (const auto& n : notifications) {
        // The first 19 characters are the date and time to the second. Index 10 is the 'T' between
        // them, so "2024-04-10T21:00:00" is shown as "2024-04-10 21:00:00".
        std::string when = n.fireTime.ToIsoString().substr(0, 19);
        when[10] = ' ';
        out += when + "  #" + std::to_string(n.id) + "  " + n.group + "  " + n.title + ": " +
               n.text + "\n";
    }
    return out;
}

}  // namespace tug
