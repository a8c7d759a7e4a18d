/*
 * Finds or starts the X server that window tests draw to and owns the child process behind it.
 * Ensure creates one shared instance and starts it; Start keeps a DISPLAY that is already set, or
 * else forks Xvfb, waits on a pipe for its display number and exports that as DISPLAY. Release
 * stops the child and drops the instance, so a later Ensure begins afresh. SDL reads DISPLAY when
 * it connects, so Ensure has to come before the first window.
 */
#include "tests/render/xvfb_display.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tug::testing {
namespace {

XvfbDisplay* g_display = nullptr;

bool FindInPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry in PATH stands for the current directory.
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

XvfbDisplay& XvfbDisplay::Ensure() {
    // A start that failed is remembered too: later calls return the same instance with its reason
    // and do not try again until Release.
    if (g_display == nullptr) {
        g_display = new XvfbDisplay();
        g_display->Start();
    }
    return *g_display;
}

void XvfbDisplay::Release() {
    if (g_display == nullptr) return;
    g_display->Stop();
    delete g_display;
    g_display = nullptr;
}

void XvfbDisplay::Start() {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') {
        available_ = true;
        return;
    }
    if (!FindInPath("Xvfb")) {
        missingXvfb_ = true;
        reason_ = "Xvfb is not installed and DISPLAY is unset (apt-get install xvfb)";
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        reason_ = std::string("pipe failed: ") + std::strerror(errno);
        return;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        reason_ = std::string("fork failed: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        ::close(fds[0]);
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, STDIN_FILENO);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
        }
        std::string fd = std::to_string(fds[1]);
        // Xvfb writes the free display number it took to the pipe once it accepts clients.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Allows 15 seconds for each byte. If Xvfb cannot be run, the child exits and read returns 0,
    // but only because the parent has closed its own write end; otherwise the loop would sit out
    // the timeout.
    while (::poll(&p, 1, 15000) > 0) {
        char c = 0;
        ssize_t n = ::read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number.push_back(c);
    }
    ::close(fds[0]);
    if (number.empty()) {
        reason_ = "Xvfb started but reported no display number";
        Stop();
        return;
    }
    std::string value = ":" + number;
    ::setenv("DISPLAY", value.c_str(), 1);
    available_ = true;
}

void XvfbDisplay::Stop() {
    // pid_ is positive only for an Xvfb started here, so a display that was already set is neither
    // killed nor removed from the environment.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    ::unsetenv("DISPLAY");
}

void PinWindowSystemLibraries() {
    for (const char* lib :
         {"libX11.so.6", "libX11-xcb.so.1", "libxcb.so.1", "libXext.so.6", "libXcursor.so.1",
          "libXi.so.6", "libXfixes.so.3", "libXrandr.so.2", "libXss.so.1", "libxkbcommon.so.0",
          "libXrender.so.1", "libXinerama.so.1", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        ::dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
}

}  // namespace tug::testing
