/*
 * Maps notification kinds to names and turns a JSON document into a NotificationConfig.
 * UseContentFiles installs a resolver that reads a file under the content root, parses it and
 * hands the tree to FromJson. FromJson walks the entries with Read and ReadType, which report a
 * problem by throwing EntryError; it catches that and returns the text through `error`. One bad
 * entry rejects the whole document.
 */
#include "services/notifications/notification_config.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/field_codec.h"
#include "engine/core/world.h"
#include "engine/storage/atomic_file.h"

namespace tug {

// Having no default case lets compilers point out a kind that was left out; "?" is the answer for
// a value outside the enumeration. ReadType compares against these names, so changing one changes
// what configuration files may contain.
const char* NotiTypeName(NotiType type) {
    switch (type) {
        case NotiType::NONE:
            return "NONE";
        case NotiType::DAILY_12_AM:
            return "DAILY_12_AM";
        case NotiType::DAILY_9_PM:
            return "DAILY_9_PM";
        case NotiType::DAILY_RW_AVAILABLE_12:
            return "DAILY_RW_AVAILABLE_12";
        case NotiType::DAILY_RW_AVAILABLE_9:
            return "DAILY_RW_AVAILABLE_9";
        case NotiType::OFFLINE_3_DAY:
            return "OFFLINE_3_DAY";
        case NotiType::STAGE_REQUIRE_12:
            return "STAGE_REQUIRE_12";
        case NotiType::STAGE_REQUIRE_9:
            return "STAGE_REQUIRE_9";
        case NotiType::WEEKEND_11AM:
            return "WEEKEND_11AM";
        case NotiType::WEEKEND_15PM:
            return "WEEKEND_15PM";
        case NotiType::WEEKEND_19PM:
            return "WEEKEND_19PM";
        case NotiType::WEEKEND_22PM:
            return "WEEKEND_22PM";
    }
    return "?";
}

namespace {

// A new kind has to be added here as well as in NotiTypeName and in the upper bound of ReadType;
// without it the name is neither registered nor recognised in a file.
constexpr NotiType kAllTypes[] = {NotiType::NONE,
                                  NotiType::DAILY_12_AM,
                                  NotiType::DAILY_9_PM,
                                  NotiType::DAILY_RW_AVAILABLE_12,
                                  NotiType::DAILY_RW_AVAILABLE_9,
                                  NotiType::OFFLINE_3_DAY,
                                  NotiType::STAGE_REQUIRE_12,
                                  NotiType::STAGE_REQUIRE_9,
                                  NotiType::WEEKEND_11AM,
                                  NotiType::WEEKEND_15PM,
                                  NotiType::WEEKEND_19PM,
                                  NotiType::WEEKEND_22PM};

// The flag carries no information; its initialiser runs the registration during static
// initialisation.
[[maybe_unused]] const bool kNotiTypeNames = [] {
    for (NotiType type : kAllTypes) EnumNames<NotiType>::Register({{NotiTypeName(type), type}});
    return true;
}();

// Carries a message from the helpers to the catch in FromJson, which keeps it from reaching
// callers.
struct EntryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An absent key leaves `out` at the default it came with. A present value must convert: null or a
// number for a string field makes the library throw, which becomes an EntryError such as
// "dataList[1].title: wrong type (number)".
template <class T>
void Read(const nlohmann::json& entry, const char* key, T& out, const std::string& where) {
    const auto it = entry.find(key);
    if (it == entry.end()) return;
    try {
        out = it->get<T>();
    } catch (const nlohmann::json::exception&) {
        throw EntryError(where + "." + key + ": wrong type (" + it->type_name() + ")");
    }
}

NotiType ReadType(const nlohmann::json& value, const std::string& where) {
    if (value.is_number_integer()) {
        const auto number = value.get<long long>();
        // The range is checked before the cast: 3 gives DAILY_RW_AVAILABLE_12, 12 is refused. A
        // value written as 3.0 is not an integer to the library and ends in the wrong type error.
        if (number >= 0 && number <= 11) return static_cast<NotiType>(number);
        throw EntryError(where + ".notiType: " + std::to_string(number) + " is not a kind (0-11)");
    }
    if (value.is_string()) {
        const auto name = value.get<std::string>();
        for (NotiType type : kAllTypes) {
            if (name == NotiTypeName(type)) return type;
        }
        throw EntryError(where + ".notiType: unknown kind '" + name + "'");
    }
    throw EntryError(where + ".notiType: wrong type (" + std::string(value.type_name()) + ")");
}

}  // namespace

std::optional<NotificationConfig> NotificationConfig::FromJson(const nlohmann::json& json,
                                                               std::string& error) {
    // A field that is read below but absent from this list would be refused as unknown first. The
    // spelling "virationPattern" is part of the file format.
    static const char* const kFields[] = {
        "channelID",    "channelName",     "channelDes",      "canShowBadge",  "canBypassDnd",
        "enableLights", "enableVibration", "virationPattern", "explicitID",    "title",
        "content",      "group",           "smallIconName",   "largeIconName", "notiType"};
    try {
        // The order of the tests matters: on a const json, operator[] needs an existing key, so
        // contains() has to come before it.
        if (!json.is_object() || !json.contains("dataList") || !json["dataList"].is_array()) {
            throw EntryError("dataList: expected a list of entries");
        }
        for (const auto& [key, value] : json.items()) {
            if (key != "dataList") throw EntryError(key + ": unknown field");
        }
        NotificationConfig config;
        std::size_t index = 0;
        for (const nlohmann::json& entry : json["dataList"]) {
            // The position is zero-based and taken before the entry is checked, so a fault in the
            // second entry is reported at "dataList[1]".
            const std::string where = "dataList[" + std::to_string(index++) + "]";
            if (!entry.is_object()) throw EntryError(where + ": expected an object");
            for (const auto& [key, value] : entry.items()) {
                if (std::find(std::begin(kFields), std::end(kFields), key) == std::end(kFields)) {
                    throw EntryError(where + "." + key + ": unknown field");
                }
            }
            NotiData data;
            Read(entry, "channelID", data.channelID, where);
            Read(entry, "channelName", data.channelName, where);
            Read(entry, "channelDes", data.channelDes, where);
            Read(entry, "canShowBadge", data.canShowBadge, where);
            Read(entry, "canBypassDnd", data.canBypassDnd, where);
            Read(entry, "enableLights", data.enableLights, where);
            Read(entry, "enableVibration", data.enableVibration, where);
            Read(entry, "virationPattern", data.virationPattern, where);
            Read(entry, "explicitID", data.explicitID, where);
            Read(entry, "title", data.title, where);
            Read(entry, "content", data.content, where);
            Read(entry, "group", data.group, where);
            Read(entry, "smallIconName", data.smallIconName, where);
            Read(entry, "largeIconName", data.largeIconName, where);
            // Without the field the kind stays NONE. Repeated kinds are accepted, and FindByType
            // then returns the earliest.
            if (entry.contains("notiType")) data.notiType = ReadType(entry["notiType"], where);
            config.dataList.push_back(std::move(data));
        }
        return config;
    } catch (const EntryError& e) {
        error = e.what();
        return std::nullopt;
    }
}

void NotificationConfig::UseContentFiles() {
    AssetResolver<NotificationConfig>::Set(
        [](const std::string& path, std::string& error) -> std::shared_ptr<NotificationConfig> {
            const std::string file = (World::ContentRoot() / path).string();
            const AtomicFile::ReadResult read = AtomicFile::Read(file);
            if (!read) {
                error = read.error;
                return nullptr;
            }
            std::string problem;
            // With exceptions turned off, the parser answers malformed text with a discarded
            // value, which is tested next.
            nlohmann::json json = nlohmann::json::parse(read.bytes, nullptr, false);
            if (json.is_discarded()) {
                error = file + ": not valid JSON";
                return nullptr;
            }
            auto config = FromJson(json, problem);
            if (!config) {
                // FromJson knows only the place inside the document, so the file name is put in
                // front here.
                error = file + ": " + problem;
                return nullptr;
            }
            return std::make_shared<NotificationConfig>(std::move(*config));
        });
}

// The result points into dataList, so adding to or replacing the list can invalidate it.
const NotificationConfig::NotiData* NotificationConfig::FindByType(NotiType type) const {
    for (const NotiData& entry : dataList) {
        if (entry.notiType == type) return &entry;
    }
    return nullptr;
}

}  // namespace tug
