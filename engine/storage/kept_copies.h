#pragma once
// Keeping a damaged file aside before a fresh one replaces it.
//
// The copies of "<path>" are numbered like the preference store's: "<path>.bad" is the oldest,
// then "<path>.bad.2", "<path>.bad.3" and so on, the newest having the highest number. At most
// `maxCopies` are kept: when every number is taken, the oldest is dropped (with one log line)
// and the others move down one number. The entry is moved by renaming it, never read, so a named
// pipe or a link to a device is kept aside as safely as a file.
#include <string>

namespace tug {

/// Damaged copies kept of one file.
inline constexpr int kMaxKeptCopies = 5;

struct KeptCopy {
    bool ok = false;
    std::string path;     ///< where the entry is now, when ok
    std::string dropped;  ///< the oldest copy, removed to make room (empty when none was)
    std::string error;    ///< "cannot keep <path> aside as <copy>: <why>", when not ok

    explicit operator bool() const { return ok; }
};

/// The name of copy `number` (1 for the oldest) of `path`: "<path>.bad", "<path>.bad.2", ...
std::string KeptCopyPath(const std::string& path, int number);

/// Renames the entry at `path` to the next free copy name. Not ok, with `path` left where it
/// is, when there is nothing there or a rename fails.
KeptCopy KeepAside(const std::string& path, int maxCopies = kMaxKeptCopies);

}  // namespace tug
