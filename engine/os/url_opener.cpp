/*
 * Checks the form of a web address and passes an accepted one to xdg-open as a single argument.
 * The desktop opener and the test opener share the check, so a recorded verdict matches what the
 * desktop would decide.
 */
#include "engine/os/url_opener.h"

#include <cctype>

#include "engine/log/log.h"
#include "engine/os/process.h"
#include "engine/time/time.h"

namespace tug {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only `text` is lowered, so `prefix` has to be given in lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    if (url.size() > 2048) return false;
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://")) {
        rest = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        rest = 7;
    } else {
        return false;
    }
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 128 up pass, so non-ASCII text does not make an address unopenable.
        if (u <= 32 || u == 127) return false;  // spaces and control characters
    }
    // A host: something before the first '/', '?' or '#' after the scheme, other than a bare
    // user part or port.
    const std::size_t end = url.find_first_of("/?#", rest);
    std::string_view authority =
        url.substr(rest, end == std::string_view::npos ? url.npos : end - rest);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    return !authority.empty() && authority.front() != ':';
}

DesktopUrlOpener::DesktopUrlOpener(Spawner spawn)
    : spawn_(spawn ? std::move(spawn) : Spawner(os_detail::SpawnDetached)) {}

bool DesktopUrlOpener::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        // A refused address may hold control characters, so it is filtered for the log; the
        // warning further down prints one that has passed the check.
        Log::Warningf("OpenURL: refused '{}': only http and https addresses are opened",
                      os_detail::Printable(url));
        return false;
    }
    std::string error;
    if (!spawn_({"xdg-open", url}, &error)) {
        Log::Warningf("OpenURL: cannot start xdg-open for '{}': {}", url, error);
        return false;
    }
    return true;
}

bool TestUrlOpener::OpenURL(const std::string& url) {
    const bool openable = IsOpenableUrl(url);
    requests_.push_back({Time::frameCount(), url, openable});
    return openable;
}

}  // namespace tug
