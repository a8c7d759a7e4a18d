#include "engine/storage/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tug {

namespace {

/// What kind of entry `mode` is, for an entry that is not a regular file.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

DataFileRead Failed(const std::string& path, const std::string& why) {
    DataFileRead result;
    result.error = "cannot read " + path + ": " + why;
    return result;
}

DataFileRead FailedWithErrno(const std::string& path, int error) {
    DataFileRead result = Failed(path, std::strerror(error));
    result.notFound = error == ENOENT;
    return result;
}

/// Refuses what is not a regular file of at most `maxBytes`; empty when it may be read.
std::string Refusal(const struct stat& st, std::size_t maxBytes) {
    if (!S_ISREG(st.st_mode))
        return std::string("it is ") + KindOf(st.st_mode) + ", not a regular file";
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        return "it is " + std::to_string(st.st_size) + " bytes, more than the " +
               std::to_string(maxBytes) + " allowed";
    }
    return {};
}

DataFileRead Refused(const std::string& path, const std::string& why) {
    DataFileRead result = Failed(path, why);
    result.refused = true;
    return result;
}

}  // namespace

std::string DataFileRefusal(const std::string& path, std::size_t maxBytes) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // A link that leads nowhere is no file to open either; nothing at all is fine.
        struct stat link {};
        return lstat(path.c_str(), &link) == 0 ? "it is a link that leads nowhere" : "";
    }
    return Refusal(st, maxBytes);
}

DataFileRead ReadDataFile(const std::string& path, std::size_t maxBytes) {
    // Looked at before opening: opening some devices has effects of its own.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return FailedWithErrno(path, errno);
    if (std::string why = Refusal(st, maxBytes); !why.empty()) return Refused(path, why);

    // The entry may have been swapped since: never wait on it, and check what was opened.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FailedWithErrno(path, errno);
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};
    if (fstat(fd, &st) != 0) return FailedWithErrno(path, errno);
    if (std::string why = Refusal(st, maxBytes); !why.empty()) return Refused(path, why);

    DataFileRead result;
    result.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailedWithErrno(path, errno);
        }
        // A file growing while it is read stops at the limit too.
        if (result.bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            return Refused(path, "it grew past the " + std::to_string(maxBytes) +
                                     " bytes allowed while it was read");
        }
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    result.ok = true;
    return result;
}

}  // namespace tug
