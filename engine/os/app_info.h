#pragma once
// The application's identity as the operating system knows it.
#include <string>

namespace tug {

struct AppInfoSettings {
    /// Reverse-domain identifier (the store's package name).
    std::string identifier = "com.tug.game";
    /// Name shown to the player (launcher, notification titles).
    std::string displayName = "Tug";
    std::string version = "0.1.0";
};

/// True for a reverse-domain identifier: two or more dot-separated parts, each starting with a
/// letter and made of letters, digits and underscores.
bool IsValidAppIdentifier(const std::string& identifier);

class AppInfo {
  public:
    virtual ~AppInfo() = default;
    virtual const std::string& identifier() const = 0;
    virtual const std::string& displayName() const = 0;
    virtual const std::string& version() const = 0;
};

/// The desktop's answers, from settings. A bad identifier or an empty name or version logs one
/// error naming the value and keeps the default.
class DesktopAppInfo final : public AppInfo {
  public:
    explicit DesktopAppInfo(const AppInfoSettings& settings = {});
    const std::string& identifier() const override { return settings_.identifier; }
    const std::string& displayName() const override { return settings_.displayName; }
    const std::string& version() const override { return settings_.version; }

  private:
    AppInfoSettings settings_;
};

/// Answers whatever a test sets (the defaults until then).
class TestAppInfo final : public AppInfo {
  public:
    const std::string& identifier() const override { return settings_.identifier; }
    const std::string& displayName() const override { return settings_.displayName; }
    const std::string& version() const override { return settings_.version; }
    void setIdentifier(std::string value) { settings_.identifier = std::move(value); }
    void setDisplayName(std::string value) { settings_.displayName = std::move(value); }
    void setVersion(std::string value) { settings_.version = std::move(value); }

  private:
    AppInfoSettings settings_;
};

}  // namespace tug
