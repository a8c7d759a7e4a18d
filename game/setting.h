#pragma once
// The three settings switches and their stored text form.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tug {

enum class SETTING { SOUND = 0, MUSIC = 1, VIBRATE = 2 };

const char* SettingName(SETTING setting);

/// The switches in insertion order, which is the order they are written in.
class SettingDictionary {
  public:
    /// SOUND, MUSIC, VIBRATE, all on: the first run's settings.
    static SettingDictionary Defaults();

    bool Contains(SETTING key) const;
    /// The switch; a member the stored text lacked reads as on.
    bool operator[](SETTING key) const;
    /// Replaces the value in place, or appends the entry when it is missing.
    void Set(SETTING key, bool value);
    const std::vector<std::pair<SETTING, bool>>& entries() const { return entries_; }
    std::size_t Count() const { return entries_.size(); }

  private:
    std::vector<std::pair<SETTING, bool>> entries_;
};

/// Compact JSON with the enumerator names: {"SOUND":true,"MUSIC":true,"VIBRATE":true}.
std::string SerializeSettings(const SettingDictionary& settings);

struct SettingsParseResult {
    std::optional<SettingDictionary> settings;
    std::string error;
};

/// Matches members to switches by name, keeping the stored order; unknown names are ignored and a
/// value that is not a boolean makes the text unreadable.
SettingsParseResult ParseSettings(std::string_view text);

}  // namespace tug
