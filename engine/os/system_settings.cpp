/*
 * Opens a settings screen by walking an ordered list of program lines and starting the first
 * program found on the search path. The test implementation starts nothing: it records the request
 * with the frame number and returns a preset answer.
 */
#include "engine/os/system_settings.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/os/process.h"
#include "engine/time/time.h"

namespace tug {

const char* SettingsScreenName(SettingsScreen screen) {
    switch (screen) {
        case SettingsScreen::Wifi:
            return "Wi-Fi";
        case SettingsScreen::Notifications:
            return "notification";
    }
    return "?";
}

// An empty `path` is replaced by PATH once, here, so later changes to the environment are not
// seen.
DesktopSystemSettings::DesktopSystemSettings(std::string path, Spawner spawn)
    : path_(path.empty() ? os_detail::EnvironmentPath() : std::move(path)),
      spawn_(spawn ? std::move(spawn) : Spawner(os_detail::SpawnDetached)) {}

std::vector<std::vector<std::string>> DesktopSystemSettings::Candidates(SettingsScreen screen) {
    switch (screen) {
        case SettingsScreen::Wifi:
            return {{"nm-connection-editor"},
                    {"gnome-control-center", "wifi"},
                    {"gnome-control-center", "network"}};
        case SettingsScreen::Notifications:
            return {{"gnome-control-center", "notifications"}};
    }
    return {};
}

bool DesktopSystemSettings::Open(SettingsScreen screen) {
    std::string tried;
    for (const auto& argv : Candidates(screen)) {
        const std::string found = os_detail::FindOnPath(argv.front(), path_);
        if (found.empty()) {
            // Names a program once even when several lines use it: for Wi-Fi the log lists
            // "nm-connection-editor, gnome-control-center".
            if (tried.find(argv.front()) == std::string::npos) {
                tried += (tried.empty() ? "" : ", ") + argv.front();
            }
            continue;
        }
        std::vector<std::string> line = argv;
        // Starts the file just found; the bare name would be looked up on the process's PATH,
        // which may differ from `path_`.
        line.front() = found;
        std::string error;
        if (spawn_(line, &error)) return true;
        Log::Warningf("System settings: cannot start {}: {}", found, error);
        // A program that is found but does not start ends the search; later candidates are not
        // tried.
        return false;
    }
    Log::Infof("System settings: no program for the {} settings on this system (looked for {})",
               SettingsScreenName(screen), tried);
    return false;
}

bool TestSystemSettings::Open(SettingsScreen screen) {
    requests_.push_back({Time::frameCount(), screen});
    return available_;
}

int TestSystemSettings::CountOf(SettingsScreen screen) const {
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const Request& r) { return r.screen == screen; }));
}

}  // namespace tug
