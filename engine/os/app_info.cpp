/*
 * Checks the configured identity once, at construction. Each field is judged separately: settings_
 * starts with the defaults and takes only the values that pass, so one bad field does not discard
 * the others.
 */
#include "engine/os/app_info.h"

#include <cctype>

#include "engine/log/log.h"
#include "engine/os/process.h"

namespace tug {

bool IsValidAppIdentifier(const std::string& identifier) {
    int parts = 0;
    bool atPartStart = true;
    for (char c : identifier) {
        // The cctype functions need a non-negative value, and a plain char may be negative for
        // non-ASCII bytes.
        const auto u = static_cast<unsigned char>(c);
        if (c == '.') {
            // Catches a leading dot and two dots in a row.
            if (atPartStart) return false;  // empty part
            atPartStart = true;
            continue;
        }
        if (atPartStart) {
            if (!std::isalpha(u)) return false;
            ++parts;
            atPartStart = false;
        } else if (!std::isalnum(u) && c != '_') {
            return false;
        }
    }
    // A trailing dot or an empty string leaves atPartStart set and fails. "com.tug" has two parts
    // and passes; "tug" has one and fails.
    return !atPartStart && parts >= 2;
}

DesktopAppInfo::DesktopAppInfo(const AppInfoSettings& settings) {
    const AppInfoSettings defaults;
    if (IsValidAppIdentifier(settings.identifier)) {
        settings_.identifier = settings.identifier;
    } else {
        Log::Errorf("App info: identifier '{}' is not a reverse-domain name; using '{}'",
                    os_detail::Printable(settings.identifier), defaults.identifier);
    }
    if (!settings.displayName.empty()) {
        settings_.displayName = settings.displayName;
    } else {
        Log::Errorf("App info: the display name is empty; using '{}'", defaults.displayName);
    }
    if (!settings.version.empty()) {
        settings_.version = settings.version;
    } else {
        Log::Errorf("App info: the version is empty; using '{}'", defaults.version);
    }
}

}  // namespace tug
