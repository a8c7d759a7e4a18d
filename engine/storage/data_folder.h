#pragma once
// The persistent data folder: where the progress file, the preference store and the stand-in
// services keep what survives between runs.
//
// Resolution order: an explicit override (`--data-dir DIR`), then $TUG_DATA_DIR (the test world),
// then $XDG_DATA_HOME/tug when XDG_DATA_HOME is set, non-empty and absolute, then
// $HOME/.local/share/tug when HOME is set, non-empty and absolute; otherwise there is none and
// the result carries an error. Paths are bytes (UTF-8 on Linux); non-ASCII names are fine.
#include <functional>
#include <string>
#include <string_view>

namespace tug {

struct DataFolderResult {
    bool ok = false;
    std::string path;   ///< the folder, when ok
    std::string error;  ///< what went wrong, when not ok

    explicit operator bool() const { return ok; }
};

class DataFolder {
  public:
    /// Looks up an environment variable; returns nullptr when it is not set.
    using EnvLookup = std::function<const char*(const char* name)>;

    /// Uses `path` before anything else (the `--data-dir` option); an empty path clears it.
    /// A relative path is made absolute against the current folder at the time of the call.
    static void SetOverride(std::string_view path);
    static void ClearOverride() { SetOverride({}); }

    /// The folder that would be used, without touching the disk, from the real environment.
    static DataFolderResult Resolve();
    /// The same, from `overridePath` (empty for none) and the given environment.
    static DataFolderResult Resolve(std::string_view overridePath, const EnvLookup& env);

    /// Resolves the folder and creates it (mode 0700, with missing parents) when it is missing.
    /// Errors read "data folder /x/y is a file, not a folder" or
    /// "cannot create data folder /x: Permission denied".
    static DataFolderResult Ensure();
    /// Creates `path` like Ensure() does.
    static DataFolderResult EnsureAt(const std::string& path);

    /// The resolved folder, or an empty string when none can be resolved (one error is logged).
    static std::string Path();
    /// Path() joined with `name` by the path separator; empty when there is no data folder.
    static std::string Join(std::string_view name);
    /// `folder` joined with `name` by the path separator (no doubled separator).
    static std::string Join(std::string_view folder, std::string_view name);

    static constexpr char kSeparator = '/';
};

}  // namespace tug
