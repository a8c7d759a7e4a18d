#pragma once
// The reminder kinds and their per-kind settings (a data asset filled in by the designer).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tug {

/// Kinds of notification. The schedule uses DAILY_12_AM, DAILY_9_PM and the four WEEKEND_
/// kinds; the others name configuration entries only.
enum class NotiType {
    NONE = 0,
    DAILY_12_AM = 1,
    DAILY_9_PM = 2,
    DAILY_RW_AVAILABLE_12 = 3,
    DAILY_RW_AVAILABLE_9 = 4,
    OFFLINE_3_DAY = 5,
    STAGE_REQUIRE_12 = 6,
    STAGE_REQUIRE_9 = 7,
    WEEKEND_11AM = 8,
    WEEKEND_15PM = 9,
    WEEKEND_19PM = 10,
    WEEKEND_22PM = 11
};

const char* NotiTypeName(NotiType type);

class NotificationConfig {
  public:
    /// One configuration entry.
    struct NotiData {
        std::string channelID;  ///< channel identifier; also the notifications' group
        std::string channelName;
        std::string channelDes;
        // Declared channel options; not passed on to the service.
        bool canShowBadge = false;
        bool canBypassDnd = false;
        bool enableLights = false;
        bool enableVibration = false;
        std::vector<long> virationPattern;
        int explicitID = 0;  ///< declared; not used
        // Declared; not used (title and body come from the manager).
        std::string title;
        std::string content;
        std::string group;
        std::string smallIconName;
        std::string largeIconName;
        NotiType notiType = NotiType::NONE;

        const std::string& ChannelID() const { return channelID; }
        const std::string& ChannelName() const { return channelName; }
        const std::string& ChannelDes() const { return channelDes; }
        bool CanShowBadge() const { return canShowBadge; }
        bool CanBypassDnd() const { return canBypassDnd; }
        bool EnableLights() const { return enableLights; }
        bool EnableVibration() const { return enableVibration; }
        const std::vector<long>& VirationPattern() const { return virationPattern; }
        int ExplicitID() const { return explicitID; }
        const std::string& Title() const { return title; }
        const std::string& Content() const { return content; }
        const std::string& Group() const { return group; }
        const std::string& SmallIconName() const { return smallIconName; }
        const std::string& LargeIconName() const { return largeIconName; }
        /// (The property cannot share the enumeration's name in C++.)
        NotiType GetNotiType() const { return notiType; }
    };

    /// The first entry of `type`, or nullptr when there is none.
    const NotiData* FindByType(NotiType type) const;

    /// Reads {"dataList": [{"channelID": "daily", "notiType": "DAILY_12_AM", ...}]}; every
    /// field of an entry is optional, `notiType` is a name or a number. nullopt with `error`
    /// naming the place and the problem (unknown field, wrong type, unknown kind).
    static std::optional<NotificationConfig> FromJson(const nlohmann::json& json,
                                                      std::string& error);
    /// Lets a scene's `data` field name a configuration file relative to the content folder.
    static void UseContentFiles();

    std::vector<NotiData> dataList;
};

using NotiData = NotificationConfig::NotiData;

/// One weekend slot: a kind at an hour of the day.
struct NotiDataConfig {
    NotiDataConfig(NotiType type_, int time_) : time(time_), type(type_) {}
    int time;
    NotiType type;
};

/// Declared with the schedule; the scheduler does not use it.
struct ScheduleNotificationProfile {
    ScheduleNotificationProfile(int month_, int year_) : month(month_), year(year_) {}
    int month;
    int year;
};

}  // namespace tug
