#pragma once
// The notification schedule file of the desktop stand-in ("notifications.json" in the data
// folder): the channels, the scheduled notifications and the next identifier.
//
//   {"nextId": 3, "channels": [{"id": "daily", "name": "Daily", "importance": 2,
//    "description": "..."}], "notifications": [{"id": 1, "title": "Tug", "text": "...",
//    "fireTime": "2024-04-10T21:00:00", "group": "daily", "smallIcon": "", "largeIcon": "",
//    "badgeNumber": 3}]}
//
// "importance", "description", "smallIcon", "largeIcon" and "badgeNumber" may be left out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/clock/date_time.h"

namespace tug {

enum class NotificationImportance { None = 0, Low = 1, Default = 2, High = 3 };

/// A channel groups notifications under one name the player can switch off in the system.
struct NotificationChannel {
    std::string id;
    std::string name;
    NotificationImportance importance = NotificationImportance::Default;
    std::string description;

    bool operator==(const NotificationChannel&) const = default;
};

struct LocalNotification {
    /// Assigned by Schedule when 0; scheduling again with the same id replaces the earlier one.
    int id = 0;
    std::string title;
    std::string text;
    /// Local time at which the notification is posted.
    DateTime fireTime;
    /// The channel (and group) it is posted in.
    std::string group;
    std::string smallIcon;
    std::string largeIcon;
    std::optional<int> badgeNumber;

    bool operator==(const LocalNotification&) const = default;
};

/// What a schedule file holds.
struct StoredSchedule {
    std::vector<NotificationChannel> channels;
    std::vector<LocalNotification> notifications;
    /// Above every stored identifier.
    int nextId = 1;

    bool operator==(const StoredSchedule&) const = default;
};

struct ScheduleParse {
    std::optional<StoredSchedule> schedule;
    std::string error;  ///< "<name>: <what is wrong, and where>", when there is no schedule
};

/// Reads the text of a schedule file; `name` (the file's path) starts every error.
ScheduleParse ParseScheduleFile(std::string_view text, std::string_view name);
/// The file's text for `schedule` (indented JSON and a final newline), notifications in the
/// order given.
std::string SerializeScheduleFile(const StoredSchedule& schedule);

}  // namespace tug
