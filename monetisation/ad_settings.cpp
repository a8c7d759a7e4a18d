/*
 * Looks up the ad services' identifiers and key by name. Each public function passes an
 * environment variable name and a JSON key to Setting, which prefers the environment and falls
 * back to the settings file. The file is parsed on the first lookup that needs it and then kept
 * for the life of the process, while the environment is read on each call.
 */
#include "monetisation/ad_settings.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace tug::AdSettings {
namespace {

constexpr const char* kSettingsFile = "settings/ads.json";

// The settings file is read once; a missing or malformed file leaves every value empty (the
// services then stay unstarted) and says so once.
const std::map<std::string, std::string>& FileSettings() {
    static std::map<std::string, std::string> values;
    static std::once_flag once;
    // Exceptions are caught inside the lambda on purpose: one that escaped call_once would leave
    // the flag unset, and the next lookup would read the file and log the error again.
    std::call_once(once, [] {
        const auto file = World::ContentRoot() / kSettingsFile;
        try {
            const nlohmann::json doc = ReadJsonFile(file);
            for (const auto& [key, value] : doc.items()) {
                if (value.is_string()) {
                    values[key] = value.get<std::string>();
                } else {
                    Log::Error("ad settings: " + file.string() + ": '" + key +
                               "' is not a string; it is left empty");
                }
            }
        } catch (const std::exception& e) {
            Log::Error(std::string("ad settings: ") + e.what() + "; the ad services have no units");
        }
    });
    return values;
}

// A variable that is set but empty counts as unset, so it cannot blank out a value from the file.
// A key found in neither place gives an empty string.
std::string Setting(const char* environmentName, const char* key) {
    const char* value = std::getenv(environmentName);
    if (value != nullptr && *value != '\0') return value;
    const auto& file = FileSettings();
    const auto it = file.find(key);
    return it == file.end() ? std::string() : it->second;
}

}  // namespace

std::string OpenAdUnitId() {
    return Setting("TUG_OPEN_AD_ID", "open_ad_id");
}
std::string NativeAdUnitId() {
    return Setting("TUG_NATIVE_AD_ID", "native_ad_id");
}
std::string CollapsibleBannerAdUnitId() {
    return Setting("TUG_COLLAP_AD_ID", "collap_ad_id");
}
std::string MrecAdUnitId() {
    return Setting("TUG_MREC_AD_ID", "mrec_ad_id");
}
std::string InterstitialAdUnitId() {
    return Setting("TUG_INTERSTITIAL_AD_ID", "interstitial_ad_id");
}
std::string RewardedAdUnitId() {
    return Setting("TUG_REWARDED_AD_ID", "rewarded_ad_id");
}
std::string BannerAdUnitId() {
    return Setting("TUG_BANNER_AD_ID", "banner_ad_id");
}
std::string MediationSdkKey() {
    return Setting("TUG_MEDIATION_SDK_KEY", "mediation_sdk_key");
}

}  // namespace tug::AdSettings
