/*
 * Starts the tug binary without a shell, sends its output to temporary files, polls until it ends
 * or runs out of time, and hands back the exit code with both texts. The temporary folder and the
 * text reader used for that also serve the tests directly. The script parser stands apart and
 * works on text alone.
 */
#include "tests/e2e/run_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tug::e2e {

ProcessResult RunTug(const std::vector<std::string>& args, double timeoutSeconds) {
    // Removed on every return path, so the captured files must be read before leaving the
    // function.
    TempDir io;
    const std::string outPath = io.file("out"), errPath = io.file("err");
    std::vector<std::string> argvText = {TUG_BINARY};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argvText, which must not grow or change from here until the spawn.
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Output goes to files, not pipes, so the child can't block on a full pipe while this process
    // only polls for its exit.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The game under test never reaches outside this machine: its network-time check goes to a
    // closed port on loopback.
    setenv("TUG_TIME_SERVER_URL", "http://127.0.0.1:9/", 0);
    pid_t pid = 0;
    ProcessResult result;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. exitCode stays -1 here, a value no finished
    // process yields.
    if (rc != 0) {
        result.err = "cannot start " + argvText[0];
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // The blocking waitpid after the kill reaps the child so that no zombie stays. exitCode
        // remains -1 and the captured output is not returned.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.err = "timed out";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Death by a signal is reported as shells do it: signal 11 gives 139.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    return result;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tug-e2e-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made != nullptr ? made : pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

// A file that can't be opened reads as an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a process started next reads it.
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<ScriptStepText> ReadScriptSteps(const std::string& script) {
    std::vector<ScriptStepText> out;
    std::istringstream in(script);
    std::string line;
    double previous = 0;
    while (std::getline(in, line)) {
        // An even number of quotes before the first '#' means it lies outside quotes and starts a
        // comment: "5 quit # end" is cut, while the '#' in "5 tap "@A#1"" follows one quote and
        // stays.
        if (auto hash = line.find('#'); hash != std::string::npos) {
            // Solutions keep their comments on lines of their own or after the step.
            if (std::count(line.begin(), line.begin() + static_cast<long>(hash), '"') % 2 == 0) {
                line.erase(hash);
            }
        }
        std::istringstream words(line);
        std::string time;
        if (!(words >> time)) continue;
        // A '+' time counts from the previous step's start: "+0.3" after a step at 26 gives 26.3.
        // On the first step it counts from 0.
        const double t = time[0] == '+' ? previous + std::stod(time.substr(1)) : std::stod(time);
        std::string rest;
        std::getline(words, rest);
        rest.erase(0, rest.find_first_not_of(" \t"));
        out.push_back({t, rest});
        previous = t;
    }
    return out;
}

}  // namespace tug::e2e
