/*
 * Starts helper programs as separate processes, with helpers to find them on a search path and to
 * make text fit for a log line. SpawnDetached leaves the waiting to a detached thread, so true
 * means the program was started, not that it succeeded.
 */
#include "engine/os/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace tug {
namespace os_detail {

bool SpawnDetached(const std::vector<std::string>& argv, std::string* error) {
    if (argv.empty() || argv.front().empty()) {
        if (error != nullptr) *error = "no program given";
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A page cannot start programs: the caller reports it as it would a missing program.
    if (error != nullptr) *error = "a browser page cannot start " + argv.front();
    return false;
#else
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings in argv, which outlive the spawn call; the list must end
    // with a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        // posix_spawnp returns the error number itself, so the message comes from rc and not from
        // errno.
        if (error != nullptr) *error = std::strerror(rc);
        return false;
    }
    // Reap the child when it ends so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child ends, so EINTR tries again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
#endif
}

std::string FindOnPath(std::string_view program, std::string_view path) {
    if (program.empty() || program.find('/') != std::string_view::npos) return {};
    std::size_t start = 0;
    // The <= lets a trailing empty entry count: "/bin:" has size 5, and the pass with start 5
    // searches the current directory.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        std::string dir(path.substr(start, end - start));
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + std::string(program);
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::string EnvironmentPath() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "";
}

std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Where char is signed, UTF-8 bytes are negative and would pass the u < 32 test without
        // this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = '?';
    }
    return out;
}

}  // namespace os_detail
}  // namespace tug
