#include "game/setting_data.h"

#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/storage/preference_store.h"

namespace tug {

TUG_COMPONENT(SettingData, Component)

void SettingData::Awake() {
    if (!PlayerPrefs::HasKey(KEY_SETTINGS)) {
        Data = SettingDictionary::Defaults();
        Save();
        return;
    }
    const std::string text = PlayerPrefs::GetString(KEY_SETTINGS);
    SettingsParseResult parsed = ParseSettings(text);
    if (parsed.settings) {
        Data = std::move(*parsed.settings);
        return;
    }
    // Keep the player's text before a later save replaces it, and go on with everything on.
    const std::string kept = std::string(KEY_SETTINGS) + ".bad";
    PlayerPrefs::SetString(kept, text);
    Log::Error(std::string("Settings not loaded: ") + KEY_SETTINGS + " is unreadable (" +
               parsed.error + "); kept as " + kept + ", using the defaults");
    Data = SettingDictionary::Defaults();
}

void SettingData::Save() {
    if (!Data) return;
    // A refused write is already reported by the store, in one line naming the key and why;
    // the switch stays changed in memory and the next change writes the whole text again.
    PlayerPrefs::SetString(KEY_SETTINGS, SerializeSettings(*Data));
}

void SettingData::Set(SETTING type, bool value) {
    if (!Data) Data = SettingDictionary{};
    Data->Set(type, value);
    Save();
}

bool SettingData::Get(SETTING type) {
    return Data ? (*Data)[type] : true;
}

}  // namespace tug
