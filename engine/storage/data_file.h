#pragma once
// Reading a file the game keeps in its data folder, with limits.
//
// Whatever sits at the path is looked at before it is read: only a regular file (or a symbolic
// link that leads to one) is opened, without blocking, and only up to a size limit. A named pipe,
// a device, a folder or a file far larger than anything the game writes is refused without
// reading a byte from it, so a link to /dev/zero or a FIFO cannot fill the memory or stop the
// start. The caller keeps a refused entry aside (KeepAside renames it; it is never read).
#include <cstddef>
#include <string>

namespace tug {

/// Largest file the game reads from its data folder: far above any file it writes.
inline constexpr std::size_t kMaxDataFileBytes = 1024 * 1024;

struct DataFileRead {
    bool ok = false;
    bool notFound = false;  ///< nothing at the path (not ok, and `error` says so)
    /// Not a regular file, or larger than the limit; nothing was read (not ok).
    bool refused = false;
    std::string bytes;  ///< the whole file, when ok
    /// "cannot read <path>: <why>" when not ok, e.g. "it is a named pipe, not a regular file".
    std::string error;

    explicit operator bool() const { return ok; }
};

/// Why the entry at `path` would be refused ("it is a named pipe, not a regular file", "it is N
/// bytes, more than the M allowed"); empty when it may be read or nothing is there. For files
/// that another library opens (the preference store), looked at first in the same way.
std::string DataFileRefusal(const std::string& path, std::size_t maxBytes = kMaxDataFileBytes);

/// Reads the whole file at `path`, at most `maxBytes` of it (a larger one is refused).
DataFileRead ReadDataFile(const std::string& path, std::size_t maxBytes = kMaxDataFileBytes);

}  // namespace tug
