/*
 * Works out one absolute folder for persistent files and creates it on request. Resolve takes the
 * first usable candidate from the override and the environment; Ensure hands that path to
 * EnsureAt, which makes the missing directories. Path and the one-argument Join resolve afresh on
 * each call and create nothing, so they follow a later change of override or environment. The
 * override is the only state kept here, shared by the whole process.
 */
#include "engine/storage/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/log/log.h"

namespace tug {

namespace {

std::string& OverridePath() {
    static std::string path;
    return path;
}

bool IsAbsolute(std::string_view path) {
    return !path.empty() && path.front() == DataFolder::kSeparator;
}

// "saves" seen from /home/u becomes "/home/u/saves"; "." and ".." parts are not folded. When
// getcwd fails the path comes back still relative.
std::string MakeAbsolute(std::string_view path) {
    if (IsAbsolute(path)) return std::string(path);
    std::string cwd;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr) cwd = buffer;
    if (cwd.empty()) return std::string(path);
    return DataFolder::Join(cwd, path);
}

/// Drops trailing separators ("/a/b/" -> "/a/b") but keeps a lone "/".
std::string TrimTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == DataFolder::kSeparator) path.pop_back();
    return path;
}

DataFolderResult Found(std::string path) {
    return {true, TrimTrailingSeparators(std::move(path)), {}};
}

// `exists` separates the two reasons for false: nothing stat can reach, or something that is not a
// folder. stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path, bool& exists) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        exists = false;
        return false;
    }
    exists = true;
    return S_ISDIR(info.st_mode);
}

}  // namespace

void DataFolder::SetOverride(std::string_view path) {
    OverridePath() = path.empty() ? std::string() : MakeAbsolute(path);
}

DataFolderResult DataFolder::Resolve() {
    return Resolve(OverridePath(), [](const char* name) { return std::getenv(name); });
}

DataFolderResult DataFolder::Resolve(std::string_view overridePath, const EnvLookup& env) {
    // The override and TUG_DATA_DIR may be relative and are made absolute, while a relative
    // XDG_DATA_HOME or HOME is passed over for the next candidate.
    if (!overridePath.empty()) return Found(MakeAbsolute(overridePath));
    const char* testDir = env("TUG_DATA_DIR");
    if (testDir != nullptr && *testDir != '\0') return Found(MakeAbsolute(testDir));
    const char* xdg = env("XDG_DATA_HOME");
    if (xdg != nullptr && IsAbsolute(xdg)) return Found(Join(xdg, "tug"));
    const char* home = env("HOME");
    if (home != nullptr && IsAbsolute(home)) return Found(Join(home, ".local/share/tug"));
    return {false,
            {},
            "no data folder: set --data-dir, TUG_DATA_DIR, or an absolute XDG_DATA_HOME or HOME"};
}

DataFolderResult DataFolder::EnsureAt(const std::string& path) {
    bool exists = false;
    if (IsFolder(path, exists)) return {true, path, {}};
    if (exists) return {false, {}, "data folder " + path + " is a file, not a folder"};

    // Create each missing component from the root down; only the ones made here get mode 0700.
    for (std::size_t end = 1; end <= path.size(); ++end) {
        // Stops at each separator and at the end: "/a/b" yields "/a" at end = 2, then "/a/b" at
        // end = 4. Starting at 1 leaves out the root.
        if (end != path.size() && path[end] != kSeparator) continue;
        const std::string part = path.substr(0, end);
        // A doubled separator gives a part such as "/a/", already handled as "/a".
        if (part.back() == kSeparator) continue;
        if (mkdir(part.c_str(), 0700) == 0) continue;
        // Saved at once, because the stat call below may overwrite errno.
        const int error = errno;
        // Normal for parents that are already there, and for a folder another process made since
        // the first check.
        if (error == EEXIST) {
            bool partExists = false;
            if (IsFolder(part, partExists)) continue;
            if (part == path)
                return {false, {}, "data folder " + path + " is a file, not a folder"};
            return {false,
                    {},
                    "cannot create data folder " + path + ": " + part + " is a file, not a folder"};
        }
        return {false, {}, "cannot create data folder " + path + ": " + std::strerror(error)};
    }
    return {true, path, {}};
}

DataFolderResult DataFolder::Ensure() {
    DataFolderResult resolved = Resolve();
    if (!resolved) return resolved;
    return EnsureAt(resolved.path);
}

std::string DataFolder::Path() {
    DataFolderResult resolved = Resolve();
    if (!resolved) {
        Log::Error(resolved.error);
        return {};
    }
    return resolved.path;
}

std::string DataFolder::Join(std::string_view name) {
    const std::string folder = Path();
    // Never fall back to the current folder: without a data folder there is no path.
    if (folder.empty()) return {};
    return Join(folder, name);
}

std::string DataFolder::Join(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    while (!name.empty() && name.front() == kSeparator) name.remove_prefix(1);
    // An empty folder gives the bare name, so Join("", "/x") is "x", not a path at the root.
    if (joined.empty()) return std::string(name);
    if (joined.back() != kSeparator) joined += kSeparator;
    joined += name;
    return joined;
}

}  // namespace tug
