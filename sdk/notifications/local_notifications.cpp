#include "sdk/notifications/local_notifications.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/log/log.h"
#include "engine/os/os.h"
#include "engine/storage/data_folder.h"
#include "sdk/clock/text_file.h"

namespace tug {
namespace {

using nlohmann::json;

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
    if (n.badgeNumber) j["badgeNumber"] = *n.badgeNumber;
    return j;
}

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

void LocalNotificationService::Load() {
    const auto text = TextFile::Read(path_);
    if (!text) return;  // no schedule yet
    try {
        const json j = json::parse(*text);
        std::vector<NotificationChannel> channels;
        for (const json& c : j.at("channels")) {
            NotificationChannel channel;
            channel.id = c.at("id").get<std::string>();
            channel.name = c.at("name").get<std::string>();
            channel.importance =
                static_cast<NotificationImportance>(std::clamp(c.value("importance", 2), 0, 3));
            channel.description = c.value("description", "");
            channels.push_back(std::move(channel));
        }
        std::vector<LocalNotification> scheduled;
        for (const json& n : j.at("notifications")) scheduled.push_back(NotificationFromJson(n));
        int nextId = j.at("nextId").get<int>();
        for (const auto& n : scheduled) nextId = std::max(nextId, n.id + 1);
        channels_ = std::move(channels);
        scheduled_ = std::move(scheduled);
        nextId_ = nextId;
    } catch (const std::exception& e) {
        const std::string aside = TextFile::SetAside(path_);
        Log::Errorf("Notification schedule {} is unreadable ({}); starting with none{}", path_,
                    e.what(), aside.empty() ? "" : ", the file is kept as " + aside);
    }
}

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
        Log::Errorf("Notification schedule could not be saved: {}", error);
    }
}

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
    if (removed == 0) return false;
    Save();
    return true;
}

std::vector<LocalNotification> LocalNotificationService::Scheduled() const {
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

std::string FormatNotificationListing(std::vector<LocalNotification> notifications) {
    if (notifications.empty()) return "No notifications scheduled.\n";
    SortByTime(notifications);
    std::string out;
    for (const auto& n : notifications) {
        std::string when = n.fireTime.ToIsoString().substr(0, 19);
        when[10] = ' ';
        out += when + "  #" + std::to_string(n.id) + "  " + n.group + "  " + n.title + ": " +
               n.text + "\n";
    }
    return out;
}

}  // namespace tug
