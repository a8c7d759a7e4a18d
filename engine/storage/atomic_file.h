#pragma once
// Whole-file reads and atomic whole-file writes.
//
// A write goes to "<path>.tmp" in the same folder, is flushed and synced, then renamed over the
// path, and the folder is synced so the rename itself survives a power loss. Whatever happens,
// the path holds either the old content or the new content, never a mix. A "<path>.tmp" left by
// a crash is ignored by Read and replaced by the next Write.
#include <functional>
#include <string>
#include <string_view>

namespace tug {

class AtomicFile {
  public:
    /// The steps of a write, in order.
    enum class Step { Open, Write, Fsync, Close, Rename, FsyncDir };

    struct WriteResult {
        bool ok = false;
        std::string error;       ///< names the path, the step and the reason, when not ok
        Step step = Step::Open;  ///< the step that failed, when not ok
        int errorNumber = 0;     ///< errno of the failure (0 for a simulated crash)
        bool replaced = false;   ///< the rename happened: the path holds the new content

        explicit operator bool() const { return ok; }
    };

    struct ReadResult {
        bool ok = false;
        bool notFound = false;  ///< the file does not exist (not ok, and `error` says so)
        std::string bytes;      ///< the whole file, when ok
        std::string error;      ///< names the path and the reason, when not ok

        explicit operator bool() const { return ok; }
    };

    /// Replaces `path` whole with `bytes`. Success is reported only when the new content is in
    /// place and synced. A failure before the rename removes the temporary file and leaves the
    /// old file untouched; a failure to sync the folder after the rename reports `replaced`.
    /// A file system that cannot sync folders at all (EINVAL, ENOTSUP) does not fail the write.
    static WriteResult Write(const std::string& path, std::string_view bytes);
    /// Reads the whole file.
    static ReadResult Read(const std::string& path);

    /// The temporary file a write of `path` goes through.
    static std::string TempPath(const std::string& path) { return path + ".tmp"; }
    /// Lower-case name of a step as it appears in errors ("open", "write", "fsync", "close",
    /// "rename", "fsync folder").
    static const char* StepName(Step step);

    /// Returned by a fault injector: stop before the step as if the process had been killed,
    /// leaving every file as it is at that moment (the write reports a failure).
    static constexpr int kCrash = -1;
    /// Test hook, consulted before each step: 0 runs the step, a positive value fails it with
    /// that errno (ENOSPC on Write is a full disk), kCrash stops there. Empty to remove.
    using FaultInjector = std::function<int(Step step)>;
    static void SetFaultInjector(FaultInjector injector);
};

}  // namespace tug
