/*
 * Replaces a file by building the new content in a sibling temporary file and renaming it into
 * place, and reads files whole into memory. A write creates one short-lived Writer whose Run goes
 * through the steps in a fixed order, asking Begin before each one whether the process-wide fault
 * injector wants it to stop. Real and injected errors both end in Fail, which tidies up and fills
 * the result that Run returns. Reading uses neither the Writer nor the injector.
 */
#include "engine/storage/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tug {

namespace {

// A function-local static is built on the first call, so the injector can be set or consulted even
// during static initialization.
AtomicFile::FaultInjector& Injector() {
    static AtomicFile::FaultInjector injector;
    return injector;
}

/// The folder holding `path`, for syncing the rename ("." for a bare name).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/a.json" the slash is at 0 and the substr below would give an empty name, so the root
    // is returned; "x/a.json" gives "x".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

/// One write in progress; every exit path goes through Fail or Done.
class Writer {
  public:
    Writer(const std::string& path, std::string_view bytes)
        : path_(path), temp_(AtomicFile::TempPath(path)), bytes_(bytes) {}

    ~Writer() {
        if (fd_ >= 0) close(fd_);
    }

    AtomicFile::WriteResult Run() {
        using Step = AtomicFile::Step;
        // A leftover from an earlier crash may be anything (even read-only); start clean.
        if (!Begin(Step::Open)) return result_;
        // The mode given to open counts only when the file is created, so removing the leftover
        // first ensures 0600, which the target then carries after the rename.
        unlink(temp_.c_str());
        fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd_ < 0) return Fail(Step::Open, errno);

        if (!Begin(Step::Write)) return result_;
        std::size_t done = 0;
        // write may accept only part of the data: with 10000 bytes and a first return of 4096, the
        // next call starts at offset 4096 with 5904 left. Empty input skips the loop and produces
        // an empty file.
        while (done < bytes_.size()) {
            const ssize_t n = write(fd_, bytes_.data() + done, bytes_.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return Fail(Step::Write, errno);
            }
            done += static_cast<std::size_t>(n);
        }

        if (!Begin(Step::Fsync)) return result_;
        if (fsync(fd_) != 0) return Fail(Step::Fsync, errno);

        if (!Begin(Step::Close)) return result_;
        const int fd = fd_;
        // Cleared before close, so that neither Fail nor the destructor closes the same number
        // again when close reports an error.
        fd_ = -1;
        if (close(fd) != 0) return Fail(Step::Close, errno);

        if (!Begin(Step::Rename)) return result_;
        if (rename(temp_.c_str(), path_.c_str()) != 0) return Fail(Step::Rename, errno);
        // Set before the folder sync, so a failure there still reports the new content and Fail
        // leaves the temporary name alone.
        result_.replaced = true;

        if (!Begin(Step::FsyncDir)) return result_;
        const int dir = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return Fail(Step::FsyncDir, errno);
        const bool synced = fsync(dir) == 0;
        // Saved before close can change errno; it has meaning only when synced is false.
        const int syncError = errno;
        close(dir);
        // Some file systems cannot sync a folder at all; there is nothing more to wait for.
        const bool unsupported = syncError == EINVAL || syncError == ENOTSUP;
        if (!synced && !unsupported) return Fail(Step::FsyncDir, syncError);

        result_.ok = true;
        return result_;
    }

  private:
    /// Asks the fault injector about `step`; false when the write must stop here.
    bool Begin(AtomicFile::Step step) {
        const AtomicFile::FaultInjector& injector = Injector();
        if (!injector) return true;
        const int fault = injector(step);
        if (fault == 0) return true;
        if (fault == AtomicFile::kCrash) {
            // As if killed: nothing is cleaned up, the descriptor is simply dropped.
            if (fd_ >= 0) close(fd_);
            fd_ = -1;
            result_.step = step;
            result_.errorNumber = 0;
            result_.error =
                "cannot write " + path_ + " (" + AtomicFile::StepName(step) + "): interrupted";
            return false;
        }
        Fail(step, fault);
        return false;
    }

    // The errno arrives by value, so the close and unlink here cannot alter the reported reason.
    AtomicFile::WriteResult& Fail(AtomicFile::Step step, int error) {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        if (!result_.replaced) unlink(temp_.c_str());
        result_.ok = false;
        result_.step = step;
        result_.errorNumber = error;
        result_.error = "cannot write " + path_ + " (" + AtomicFile::StepName(step) +
                        "): " + std::strerror(error);
        return result_;
    }

    // A reference, so the caller's string must outlive the Writer; bytes_ likewise only views the
    // caller's data.
    const std::string& path_;
    std::string temp_;
    std::string_view bytes_;
    int fd_ = -1;
    AtomicFile::WriteResult result_;
};

}  // namespace

const char* AtomicFile::StepName(Step step) {
    switch (step) {
        case Step::Open:
            return "open";
        case Step::Write:
            return "write";
        case Step::Fsync:
            return "fsync";
        case Step::Close:
            return "close";
        case Step::Rename:
            return "rename";
        case Step::FsyncDir:
            return "fsync folder";
    }
    return "unknown";
}

void AtomicFile::SetFaultInjector(FaultInjector injector) {
    Injector() = std::move(injector);
}

AtomicFile::WriteResult AtomicFile::Write(const std::string& path, std::string_view bytes) {
    Writer writer(path, bytes);
    return writer.Run();
}

AtomicFile::ReadResult AtomicFile::Read(const std::string& path) {
    ReadResult result;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        result.notFound = error == ENOENT;
        result.error = "cannot read " + path + ": " + std::strerror(error);
        return result;
    }
    char buffer[16384];
    // Reads until end of file instead of asking for the size first; an empty file ends at once and
    // is ok with no bytes.
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(fd);
            // Drops what was read so far, so a failed read never hands back a partial file.
            result.bytes.clear();
            result.error = "cannot read " + path + ": " + std::strerror(error);
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    result.ok = true;
    return result;
}

}  // namespace tug
