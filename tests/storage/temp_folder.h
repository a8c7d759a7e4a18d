/*
 * Gives tests a private folder, whole-file helpers and a temporary environment change. Both
 * classes act in the constructor and undo it in the destructor, so cleanup also happens when a
 * test returns early; neither can be copied, since a second owner would undo the same thing again.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tug::testing {

class TempFolder {
  public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp replaces the six X characters in place, so `pattern` holds the real name
        // afterwards. An unset or empty TMPDIR falls back to /tmp.
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tug-storage-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        // The path stays empty when mkdtemp failed; there is then nothing to remove.
        if (path_.empty()) return;
        std::error_code ignored;
        // Folders a test made unwritable must be opened up again before they can be removed.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        // A folder is opened up before the increment that would descend into it, so locked folders
        // inside locked folders are reached too.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// symlink_status looks at the link itself, so a link whose target is gone still counts as
// existing.
inline bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

/// Sets an environment variable for the life of the object and puts the old value back after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        // Copied now, because the setenv or unsetenv below may invalidate the pointer getenv
        // returned.
        if (hadOld_) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (hadOld_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::string old_;
    // Tells a variable that was unset from one that was empty; old_ is empty in both cases.
    bool hadOld_ = false;
};

}  // namespace tug::testing
