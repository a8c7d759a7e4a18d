/*
 * Keeps a list of scheduled notifications and channels in memory and mirrors it to a JSON file.
 * The constructor loads the file once; after that each change to the list or the channels rewrites
 * it in full through Save. ReadScheduleFile is shared by the service and the command-line listing,
 * which differ in how they treat an unreadable file. The process-wide instance sits in one static
 * pointer that is filled on first use or by Install.
 */
#include "sdk/notifications/local_notifications.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>

#include "engine/log/log.h"
#include "engine/os/os.h"
#include "engine/storage/data_folder.h"
#include "sdk/clock/text_file.h"

namespace tug {
namespace {

using nlohmann::json;

// Equal times are ordered by id, so the listing and the saved file do not depend on the order of
// scheduling.
void SortByTime(std::vector<LocalNotification>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const LocalNotification& a, const LocalNotification& b) {
                         if (a.fireTime != b.fireTime) return a.fireTime < b.fireTime;
                         return a.id < b.id;
                     });
}

json ToJson(const LocalNotification& n) {
    json j = {{"id", n.id},
              {"title", n.title},
              {"text", n.text},
              {"fireTime", n.fireTime.ToIsoString()},
              {"group", n.group},
              {"smallIcon", n.smallIcon},
              {"largeIcon", n.largeIcon}};
    // The key is left out when there is no badge number, and reading treats a missing key as no
    // value, so "none" and 0 stay distinct across a save and load.
    if (n.badgeNumber) j["badgeNumber"] = *n.badgeNumber;
    return j;
}

// Keys read with at() are required and throw when missing or of the wrong type; the icons fall
// back to empty strings. The exceptions are caught in ReadScheduleFile, which then rejects the
// whole file.
LocalNotification NotificationFromJson(const json& j) {
    LocalNotification n;
    n.id = j.at("id").get<int>();
    n.title = j.at("title").get<std::string>();
    n.text = j.at("text").get<std::string>();
    const auto fire = DateTime::ParseIso(j.at("fireTime").get<std::string>());
    if (!fire) throw std::runtime_error("notification " + std::to_string(n.id) + ": bad fireTime");
    n.fireTime = *fire;
    n.group = j.at("group").get<std::string>();
    n.smallIcon = j.value("smallIcon", "");
    n.largeIcon = j.value("largeIcon", "");
    if (j.contains("badgeNumber")) n.badgeNumber = j.at("badgeNumber").get<int>();
    return n;
}

}  // namespace

LocalNotificationService::LocalNotificationService(std::string schedulePath,
                                                   NotificationPermissions* permissions)
    : path_(std::move(schedulePath)), permissions_(permissions) {
    if (!path_.empty()) Load();
}

std::optional<StoredSchedule> ReadScheduleFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return StoredSchedule{};  // nothing scheduled yet
    std::string readError;
    const auto text = TextFile::Read(path, &readError);
    if (!text) {
        if (error != nullptr) *error = readError;
        return std::nullopt;
    }
    try {
        const json j = json::parse(*text);
        StoredSchedule schedule;
        for (const json& c : j.at("channels")) {
            NotificationChannel channel;
            channel.id = c.at("id").get<std::string>();
            channel.name = c.at("name").get<std::string>();
            // Clamping keeps the cast inside the enum's range: a stored 7 becomes High (3), -1
            // becomes None (0), and a missing value becomes Default (2).
            channel.importance =
                static_cast<NotificationImportance>(std::clamp(c.value("importance", 2), 0, 3));
            channel.description = c.value("description", "");
            schedule.channels.push_back(std::move(channel));
        }
        for (const json& n : j.at("notifications")) {
            schedule.notifications.push_back(NotificationFromJson(n));
        }
        schedule.nextId = j.at("nextId").get<int>();
        // Raises nextId above every stored id so that a new notification cannot replace an old
        // one. With a stored nextId of 3 and ids 2 and 7, the result is 8.
        for (const auto& n : schedule.notifications) {
            schedule.nextId = std::max(schedule.nextId, n.id + 1);
        }
        return schedule;
    } catch (const std::exception& e) {
        // Parse errors, missing keys and bad times all end here, and the partly filled schedule is
        // dropped, so callers get a whole schedule or none.
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
}

void LocalNotificationService::Load() {
    std::string error;
    auto schedule = ReadScheduleFile(path_, &error);
    if (!schedule) {
        // Moving the file aside matters because the next Save writes to the same path and would
        // replace its contents.
        const std::string aside = TextFile::SetAside(path_);
        Log::Errorf("Notification schedule {} is unreadable ({}); starting with none{}", path_,
                    error, aside.empty() ? "" : ", the file is kept as " + aside);
        return;
    }
    channels_ = std::move(schedule->channels);
    scheduled_ = std::move(schedule->notifications);
    nextId_ = schedule->nextId;
}

// Writes the complete current state, so a successful save also stores changes whose own save
// failed earlier. A failed write leaves the in-memory schedule as it is.
void LocalNotificationService::Save() const {
    if (path_.empty()) return;
    json channels = json::array();
    for (const auto& c : channels_) {
        channels.push_back({{"id", c.id},
                            {"name", c.name},
                            {"importance", static_cast<int>(c.importance)},
                            {"description", c.description}});
    }
    json notifications = json::array();
    for (const auto& n : Scheduled()) notifications.push_back(ToJson(n));
    const json j = {{"nextId", nextId_}, {"channels", channels}, {"notifications", notifications}};
    std::string error;
    if (!TextFile::WriteAtomically(path_, j.dump(2) + "\n", &error)) {
        // Scheduling a batch saves after each notification; one line says it all.
        if (!saveFailing_) Log::Errorf("Notification schedule could not be saved: {}", error);
        saveFailing_ = true;
        return;
    }
    // Clearing the flag after a success lets a later, separate failure be logged again.
    saveFailing_ = false;
}

// A channel with a known id is overwritten in place and keeps its position in the list.
void LocalNotificationService::RegisterChannel(const NotificationChannel& channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [&](const NotificationChannel& c) { return c.id == channel.id; });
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

// An id of zero or less takes the next free number; a positive id is kept and pushes the counter
// past it. With nextId_ at 4, scheduling id 10 moves it to 11, while scheduling id 0 assigns 4 and
// moves it to 5.
int LocalNotificationService::Schedule(LocalNotification notification) {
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
    scheduled_.clear();
    Save();
}

bool LocalNotificationService::Cancel(int id) {
    const auto removed =
        std::erase_if(scheduled_, [&](const LocalNotification& n) { return n.id == id; });
    // Nothing changed, so the file is not rewritten.
    if (removed == 0) return false;
    Save();
    return true;
}

// Sorts a copy; scheduled_ itself stays in insertion order.
std::vector<LocalNotification> LocalNotificationService::Scheduled() const {
    auto list = scheduled_;
    SortByTime(list);
    return list;
}

// The pointer passed to the constructor is not owned and must outlive this service. The fallback
// is looked up on each call rather than stored.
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
    if (!installed) {
        installed = std::make_unique<LocalNotificationService>(DataFolder::Join(kScheduleFileName));
    }
    return *installed;
}

std::unique_ptr<NotificationService> Notifications::Install(
    std::unique_ptr<NotificationService> service) {
    // The old pointer is moved out before the assignment, which would otherwise destroy the
    // service. References obtained from service() earlier stay valid only as long as the caller
    // keeps the returned owner.
    auto previous = std::move(InstalledService());
    InstalledService() = std::move(service);
    return previous;
}

int RunNotificationsCommand(const std::string& schedulePath, std::ostream& out, std::ostream& err) {
    std::string error;
    // Reads the file directly instead of constructing a LocalNotificationService, whose Load would
    // move an unreadable file aside.
    const auto schedule = ReadScheduleFile(schedulePath, &error);
    if (!schedule) {
        err << "tug notifications: cannot read " << schedulePath << ": " << error << "\n";
        return 1;
    }
    out << FormatNotificationListing(schedule->notifications);
    return 0;
}

// Takes the list by value so that sorting does not reorder the caller's copy.
std::string FormatNotificationListing(std::vector<LocalNotification> notifications) {
    if (notifications.empty()) return "No notifications scheduled.\n";
    SortByTime(notifications);
    std::string out;
    for (const auto& n : notifications) {
        // The first 19 characters are the date, a separator and the time to the second. Index 10
        // is the separator, so "2024-04-10T21:00:00" becomes "2024-04-10 21:00:00".
        std::string when = n.fireTime.ToIsoString().substr(0, 19);
        when[10] = ' ';
        out += when + "  #" + std::to_string(n.id) + "  " + n.group + "  " + n.title + ": " +
               n.text + "\n";
    }
    return out;
}

}  // namespace tug
