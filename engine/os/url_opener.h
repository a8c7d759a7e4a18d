#pragma once
// Opening a web address in the system's browser.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tug {

/// True for an address the desktop may hand to the browser: scheme http or https (any case),
/// then "://", a host, and no spaces or control characters; at most 2048 characters.
bool IsOpenableUrl(std::string_view url);

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    /// Asks the system to open `url`. False when it was refused or could not be started.
    virtual bool OpenURL(const std::string& url) = 0;
};

/// Runs `xdg-open URL` for http and https addresses, with the address as one argument and no
/// shell; any other address is refused with one warning.
class DesktopUrlOpener final : public UrlOpener {
  public:
    /// Starts a program from its argument list; returns false and fills the error when it cannot.
    using Spawner = std::function<bool(const std::vector<std::string>& argv, std::string* error)>;
    /// `spawn` replaces process start-up in tests; by default programs really run.
    explicit DesktopUrlOpener(Spawner spawn = {});
    bool OpenURL(const std::string& url) override;

  private:
    Spawner spawn_;
};

/// Records every address asked for, with its frame and whether the desktop would open it.
class TestUrlOpener final : public UrlOpener {
  public:
    struct Request {
        std::int64_t frame = 0;
        std::string url;
        bool openable = false;
    };
    /// Returns whether the address is openable (IsOpenableUrl); nothing is started.
    bool OpenURL(const std::string& url) override;
    const std::vector<Request>& requests() const { return requests_; }
    void Clear() { requests_.clear(); }

  private:
    std::vector<Request> requests_;
};

}  // namespace tug
