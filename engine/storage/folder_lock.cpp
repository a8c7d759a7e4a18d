#include "engine/storage/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/log/log.h"
#include "engine/storage/data_folder.h"

namespace tug {

FolderLock::FolderLock(const std::string& folder) {
    const std::string path = DataFolder::Join(folder, kFileName);
    // O_NOFOLLOW: a link planted in the folder cannot make us create or lock another file.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    // A folder the game cannot write: a lock file already there still locks (flock needs no
    // write access); without one, no game can save into the folder, so none can lose the other's
    // progress either, and the game goes on unlocked.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = open(path.c_str(), O_RDONLY | kFlags);
        if (fd < 0) {
            Log::Warningf("The data folder {} cannot be written: playing without its lock", folder);
            unlocked_ = true;
            return;
        }
    }
    if (fd < 0) {
        error_ = "cannot make the lock file " + path + ": " + std::strerror(errno);
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        heldElsewhere_ = err == EWOULDBLOCK;
        error_ = heldElsewhere_ ? "another Tug is already running on the data folder " + folder
                                : "cannot lock " + path + ": " + std::strerror(err);
        return;
    }
    fd_ = fd;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) close(fd_);  // closing the last descriptor lets the lock go
}

int RemoveStaleTempFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& path = entry.path();
        std::error_code statError;
        if (path.extension() != ".tmp" || !entry.is_regular_file(statError) ||
            entry.is_symlink(statError))
            continue;
        std::error_code removeError;
        if (fs::remove(path, removeError)) {
            Log::Warningf("Removed {}, left by a write that did not finish", path.string());
            ++removed;
        }
    }
    return removed;
}

}  // namespace tug
