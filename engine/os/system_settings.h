#pragma once
// The operating system's own settings screens.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tug {

enum class SettingsScreen { Wifi, Notifications };

const char* SettingsScreenName(SettingsScreen screen);

class SystemSettings {
  public:
    virtual ~SystemSettings() = default;
    /// Opens the screen; false when the platform has no way to.
    virtual bool Open(SettingsScreen screen) = 0;
    bool OpenWifiSettings() { return Open(SettingsScreen::Wifi); }
    bool OpenNotificationSettings() { return Open(SettingsScreen::Notifications); }
};

/// Runs the first settings program found on PATH (for Wi-Fi: nm-connection-editor, then
/// gnome-control-center wifi, then gnome-control-center network; for notifications:
/// gnome-control-center notifications). Without one it logs a single line and returns false.
class DesktopSystemSettings final : public SystemSettings {
  public:
    using Spawner = std::function<bool(const std::vector<std::string>& argv, std::string* error)>;
    /// `path` is searched for the programs (this process's PATH when empty); `spawn` replaces
    /// process start-up in tests.
    explicit DesktopSystemSettings(std::string path = {}, Spawner spawn = {});
    bool Open(SettingsScreen screen) override;

    /// The program lines tried for `screen`, in order.
    static std::vector<std::vector<std::string>> Candidates(SettingsScreen screen);

  private:
    std::string path_;
    Spawner spawn_;
};

/// Records every screen asked for, with its frame; answers `available` (true by default).
class TestSystemSettings final : public SystemSettings {
  public:
    struct Request {
        std::int64_t frame = 0;
        SettingsScreen screen = SettingsScreen::Wifi;
    };
    bool Open(SettingsScreen screen) override;
    const std::vector<Request>& requests() const { return requests_; }
    int CountOf(SettingsScreen screen) const;
    void setAvailable(bool value) { available_ = value; }

  private:
    std::vector<Request> requests_;
    bool available_ = true;
};

}  // namespace tug
