/*
 * Forwards each call unchanged to the static PlayerPrefs store; the class has no state, so its
 * instances all see the same keys.
 */
#include "services/collections/preferences.h"

#include "engine/storage/preference_store.h"

namespace tug {

bool PlayerPrefsPreferences::HasKey(const std::string& key) const {
    return PlayerPrefs::HasKey(key);
}
int PlayerPrefsPreferences::GetInt(const std::string& key, int defaultValue) const {
    return PlayerPrefs::GetInt(key, defaultValue);
}
float PlayerPrefsPreferences::GetFloat(const std::string& key, float defaultValue) const {
    return PlayerPrefs::GetFloat(key, defaultValue);
}
// The result is passed on because AnalyticsManager::Remember logs a false.
bool PlayerPrefsPreferences::SetInt(const std::string& key, int value) {
    return PlayerPrefs::SetInt(key, value);
}
bool PlayerPrefsPreferences::SetFloat(const std::string& key, float value) {
    return PlayerPrefs::SetFloat(key, value);
}

}  // namespace tug
