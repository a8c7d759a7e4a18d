/*
 * Converts schedule file text to a StoredSchedule and back. ParseScheduleFile checks the
 * document's shape first and then reads each entry through EntryReader. The first error ends the
 * parse, so a caller gets either a complete schedule or a message, not a partial list.
 * SerializeScheduleFile writes the same members that the parser requires, which lets its output be
 * loaded again.
 */
#include "sdk/notifications/schedule_file.h"

#include <algorithm>
#include <limits>

#include "engine/storage/json_file.h"

namespace tug {
namespace {

using nlohmann::json;

/// Reads the members of one entry; false with `error` naming the entry and the member.
class EntryReader {
  public:
    // Keeps references to the entry and the error string, so both must outlive the reader.
    EntryReader(const json& entry, std::string where, std::string& error)
        : entry_(entry), where_(std::move(where)), error_(error) {}

    // Called first in each chain, so an entry of the wrong kind is reported by its type and not as
    // a missing member.
    bool IsObject() {
        if (entry_.is_object()) return true;
        error_ = where_ + " must be an object, found " + entry_.type_name();
        return false;
    }
    bool Required(const char* key) {
        if (entry_.contains(key)) return true;
        error_ = where_ + ": \"" + key + "\" is missing";
        return false;
    }
    // With `required` false the presence check is skipped, and the caller sets `out` to its
    // default beforehand.
    bool String(const char* key, std::string& out, bool required = true) {
        return (!required || Required(key)) && Check(ReadString(entry_, key, out, error_));
    }
    bool Int(const char* key, int& out, bool required = true) {
        return (!required || Required(key)) && Check(ReadInt(entry_, key, out, error_));
    }

  private:
    bool Check(bool ok) {
        // Puts the entry's position before the message left by the read helper. A missing member
        // does not get here: Required has already written the full message and stopped the chain.
        if (!ok) error_ = where_ + ": " + error_;
        return ok;
    }

    const json& entry_;
    std::string where_;
    std::string& error_;
};

bool ReadChannel(const json& entry, std::size_t index, NotificationChannel& channel,
                 std::string& error) {
    EntryReader reader(entry, "channel " + std::to_string(index), error);
    // Stands when the member is left out.
    int importance = static_cast<int>(NotificationImportance::Default);
    if (!reader.IsObject() || !reader.String("id", channel.id) ||
        !reader.String("name", channel.name) || !reader.Int("importance", importance, false) ||
        !reader.String("description", channel.description, false)) {
        return false;
    }
    // Out-of-range numbers are accepted and pulled to the nearest level, 7 to High and -1 to None,
    // so the cast gives a declared enumerator.
    channel.importance = static_cast<NotificationImportance>(std::clamp(importance, 0, 3));
    return true;
}

bool ReadNotification(const json& entry, std::size_t index, LocalNotification& n,
                      std::string& error) {
    EntryReader reader(entry, "notification " + std::to_string(index), error);
    std::string fireTime;
    // The chain stops at the first member that fails, so the error describes that one. Positions
    // in messages count from 0.
    if (!reader.IsObject() || !reader.Int("id", n.id) || !reader.String("title", n.title) ||
        !reader.String("text", n.text) || !reader.String("fireTime", fireTime) ||
        !reader.String("group", n.group) || !reader.String("smallIcon", n.smallIcon, false) ||
        !reader.String("largeIcon", n.largeIcon, false)) {
        return false;
    }
    const auto fire = DateTime::ParseIso(fireTime);
    if (!fire) {
        error = "notification " + std::to_string(index) +
                ": \"fireTime\" is not a date and time: '" + fireTime + "'";
        return false;
    }
    n.fireTime = *fire;
    // Read only when present, so a missing badge stays distinct from a badge of 0.
    if (entry.contains("badgeNumber")) {
        int badge = 0;
        if (!reader.Int("badgeNumber", badge)) return false;
        n.badgeNumber = badge;
    }
    // Zero and below mean "assign an id" to Schedule, so they cannot be stored ids. The largest
    // int is refused because nextId is computed as id + 1, which would overflow.
    if (n.id <= 0 || n.id == std::numeric_limits<int>::max()) {
        error = "notification " + std::to_string(index) + ": \"id\" " + std::to_string(n.id) +
                " is out of range";
        return false;
    }
    return true;
}

bool ReadList(const json& doc, const char* key, std::string& error) {
    if (!doc.contains(key)) {
        error = std::string("\"") + key + "\" is missing";
        return false;
    }
    if (!doc.at(key).is_array()) {
        error = std::string("\"") + key + "\" must be an array, found " + doc.at(key).type_name();
        return false;
    }
    return true;
}

}  // namespace

ScheduleParse ParseScheduleFile(std::string_view text, std::string_view name) {
    ScheduleParse result;
    const JsonResult parsed = ParseJson(text, name);
    if (!parsed) {
        // Passed on without a prefix, as ParseJson was already given the name.
        result.error = parsed.error;
        return result;
    }
    const json& doc = parsed.value;
    StoredSchedule schedule;
    std::string error;
    // Reads `error` when it is called, so the message must be set first. The returned result has
    // no schedule.
    auto fail = [&] {
        result.error = std::string(name) + ": " + error;
        return result;
    };
    if (!doc.is_object()) {
        error = std::string("a schedule must be an object, found ") + doc.type_name();
        return fail();
    }
    // Both lists are checked before any entry is read, which lets the loops below use at() without
    // a further test.
    if (!ReadList(doc, "channels", error) || !ReadList(doc, "notifications", error)) return fail();
    if (!doc.contains("nextId")) {
        error = "\"nextId\" is missing";
        return fail();
    }
    if (!ReadInt(doc, "nextId", schedule.nextId, error)) return fail();
    std::size_t index = 0;
    for (const json& entry : doc.at("channels")) {
        NotificationChannel channel;
        if (!ReadChannel(entry, index++, channel, error)) return fail();
        schedule.channels.push_back(std::move(channel));
    }
    index = 0;
    for (const json& entry : doc.at("notifications")) {
        LocalNotification n;
        if (!ReadNotification(entry, index++, n, error)) return fail();
        // A stored nextId that is too low is raised: 3 with a notification of id 7 becomes 8, so a
        // new notification cannot replace a loaded one.
        schedule.nextId = std::max(schedule.nextId, n.id + 1);
        schedule.notifications.push_back(std::move(n));
    }
    // With no notifications, a zero or negative nextId would otherwise survive and produce ids
    // that the parser refuses.
    schedule.nextId = std::max(schedule.nextId, 1);
    result.schedule = std::move(schedule);
    return result;
}

std::string SerializeScheduleFile(const StoredSchedule& schedule) {
    // Starts as an array so that an empty list is written as [] and not as null, which ReadList
    // would reject.
    json channels = json::array();
    for (const auto& c : schedule.channels) {
        channels.push_back({{"id", c.id},
                            {"name", c.name},
                            {"importance", static_cast<int>(c.importance)},
                            {"description", c.description}});
    }
    json notifications = json::array();
    for (const auto& n : schedule.notifications) {
        json j = {{"id", n.id},
                  {"title", n.title},
                  {"text", n.text},
                  {"fireTime", n.fireTime.ToIsoString()},
                  {"group", n.group},
                  {"smallIcon", n.smallIcon},
                  {"largeIcon", n.largeIcon}};
        // Left out when unset, so that reading the file back gives an unset badge again.
        if (n.badgeNumber) j["badgeNumber"] = *n.badgeNumber;
        notifications.push_back(std::move(j));
    }
    const json j = {
        {"nextId", schedule.nextId}, {"channels", channels}, {"notifications", notifications}};
    return j.dump(2) + "\n";
}

}  // namespace tug
