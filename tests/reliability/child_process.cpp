/*
 * Runs the game as a separate process for tests that kill it or measure it. The constructor forks
 * and executes the binary with its output sent to two temporary files, which can be read at any
 * time until the destructor removes them. Wait polls running(), and both running() and Kill()
 * collect the exit status through Reaped, which sets done_. After that the process id is no longer
 * waited for or signalled, since the system may give it to another process.
 */
#include "tests/reliability/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tug::reliability {

int KillRounds() {
    const char* text = std::getenv("TUG_KILL_ROUNDS");
    // atoi gives 0 for text that is not a number, so "abc", "0" and "-3" all fall back to 500,
    // while "20" gives 20.
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 500;
}

const char* TugBinary() {
    // TUG_BINARY in the environment runs the suite against another build (a release one).
    const char* other = std::getenv("TUG_BINARY");
    return other != nullptr && *other != '\0' ? other : TUG_BINARY;
}

std::map<std::string, std::string> BaseEnvironment() {
    std::map<std::string, std::string> env;
    env["PATH"] = "/usr/bin:/bin";
    // The game under test never reaches outside this machine.
    env["TUG_TIME_SERVER_URL"] = "http://127.0.0.1:9/";
    env["SDL_AUDIODRIVER"] = "dummy";
    // A sanitizer build of the game reports the way the suite was told to.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) env[name] = value;
    }
    return env;
}

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string MakeOutputPath(const char* what) {
    static int counter = 0;
    return (std::filesystem::temp_directory_path() /
            ("tug-rel-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "." + what))
        .string();
}
}  // namespace

Child::Child(const ChildOptions& options)
    : outPath_(MakeOutputPath("out")), errPath_(MakeOutputPath("err")) {
    std::vector<std::string> argvText = {TugBinary()};
    argvText.insert(argvText.end(), options.args.begin(), options.args.end());
    std::vector<std::string> envText;
    for (const auto& [name, value] : options.env) envText.push_back(name + "=" + value);
    // Everything the child needs is prepared before fork: only async-signal-safe calls after.
    std::vector<char*> argv, envp;
    // These pointers refer to the strings in argvText and envText, so neither vector may change
    // between here and execve.
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Close-on-exec drops these descriptors in the new program, while the dup2 copies on 0, 1 and
    // 2 do not inherit the flag and stay open.
    const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const char* cwd = options.workingDir.empty() ? nullptr : options.workingDir.c_str();
    const bool setUid = options.uid.has_value();
    const uid_t uid = options.uid.value_or(0);

    pid_ = fork();
    if (pid_ == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // _exit skips the exit handlers and stdio buffers copied from the test process. Code 126
        // means the setup failed, 127 that execve did.
        if (cwd != nullptr && chdir(cwd) != 0) _exit(126);
        // The group goes first: once setuid has given up root, setgid would be refused.
        if (setUid && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out);
    close(err);
    close(in);
}

Child::~Child() {
    if (pid_ > 0 && !done_) Kill();
    std::error_code ignored;
    std::filesystem::remove(outPath_, ignored);
    std::filesystem::remove(errPath_, ignored);
}

void Child::Reaped(int status) {
    done_ = true;
    if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        signal_ = WTERMSIG(status);
    }
}

bool Child::running() {
    if (pid_ <= 0 || done_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        Reaped(status);
        return false;
    }
    return true;
}

bool Child::Wait(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
    // The child is checked before the clock, so Wait(0) still reports one that has already ended.
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pid_ > 0;
}

void Child::Kill() {
    if (pid_ <= 0 || done_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    // A child that ended by itself just before the signal still reports its own exit code here,
    // not SIGKILL.
    if (waitpid(pid_, &status, 0) == pid_) Reaped(status);
}

std::string Child::out() const {
    return ReadAll(outPath_);
}

std::string Child::err() const {
    return ReadAll(errPath_);
}

double Child::CpuSeconds() const {
    // Fields 14 and 15 of /proc/PID/stat, after the parenthesised command name.
    std::string stat = ReadAll("/proc/" + std::to_string(pid_) + "/stat");
    auto close = stat.rfind(')');
    if (close == std::string::npos) return -1.0;
    // The command name may itself hold spaces or parentheses, hence the search for the last one.
    // Skipping ") " makes the first word read field 3. With 100 ticks a second, utime 150 and
    // stime 50 give 2.0 seconds.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace tug::reliability
