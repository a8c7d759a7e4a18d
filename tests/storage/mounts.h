#pragma once
// Folders whose file system a test controls: a read-only bind mount of a folder over itself, or a
// tiny tmpfs. Both need root (or the right to mount); a test that cannot have one skips, saying
// why. The mount is undone when the object goes, whatever the test did.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tug::testing {

class ScopedMount {
  public:
    /// Mounts `folder` over itself, read-only.
    static ScopedMount ReadOnlyBind(const std::string& folder) {
        ScopedMount mount(folder);
        if (!mount.Allowed()) return mount;
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            mount.why_ = std::string("cannot bind-mount ") + folder + ": " + std::strerror(errno);
            return mount;
        }
        mount.mounted_ = true;
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
            mount.why_ =
                std::string("cannot make ") + folder + " read-only: " + std::strerror(errno);
            mount.Unmount();
        }
        return mount;
    }

    /// Mounts a tmpfs of `size` (as mount(8) spells it, "64k") on `folder`.
    static ScopedMount SmallDisk(const std::string& folder, const std::string& size) {
        ScopedMount mount(folder);
        if (!mount.Allowed()) return mount;
        const std::string options = "size=" + size + ",mode=0700";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            mount.why_ = "cannot mount a tmpfs on " + folder + ": " + std::strerror(errno);
            return mount;
        }
        mount.mounted_ = true;
        return mount;
    }

    ScopedMount(ScopedMount&& other) noexcept
        : folder_(std::move(other.folder_)), why_(std::move(other.why_)), mounted_(other.mounted_) {
        other.mounted_ = false;
    }
    ScopedMount& operator=(ScopedMount&&) = delete;
    ~ScopedMount() { Unmount(); }

    bool ok() const { return mounted_; }
    /// Why there is no mount (for GTEST_SKIP).
    const std::string& why() const { return why_; }

    void Unmount() {
        if (mounted_ && umount2(folder_.c_str(), MNT_DETACH) == 0) mounted_ = false;
    }

  private:
    explicit ScopedMount(std::string folder) : folder_(std::move(folder)) {}

    bool Allowed() {
        if (geteuid() == 0) return true;
        why_ = "mounting needs root";
        return false;
    }

    std::string folder_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace tug::testing
