#pragma once
// FolderLock: one running game per data folder. Two games saving into one folder would each
// write the progress they know over the other's, so the second start is refused instead.
//
// The lock is an advisory lock (flock) on a small file in the folder, held for as long as the
// object lives; the kernel lets it go when the process ends, however it ends, so a killed game
// never leaves a stale lock behind. Tools that only read or edit single values (`tug prefs`,
// `tug notifications`) do not take it.
#include <string>

namespace tug {

class FolderLock {
  public:
    static constexpr const char* kFileName = "tug.lock";

    /// Tries to take the lock of `folder` without waiting. On failure ok() is false and error()
    /// says why: another game holds it, or the lock file cannot be made.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// True when the game may run: the lock is held, or the folder cannot be written at all.
    bool ok() const { return fd_ >= 0 || unlocked_; }
    /// True when the lock is held by another process (as opposed to a file error).
    bool heldElsewhere() const { return heldElsewhere_; }
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
    bool unlocked_ = false;  // a read-only folder with no lock file: nothing to guard
    std::string error_;
};

/// Removes the temporary files that an atomic write leaves when the process is killed between
/// writing the temporary file and renaming it over the real one ("saveData.json.tmp" beside
/// "saveData.json"). Only regular files ending in ".tmp" directly in `folder` are removed; call it
/// only while holding the folder's lock, so no other game is writing one. Returns how many went.
int RemoveStaleTempFiles(const std::string& folder);

}  // namespace tug
