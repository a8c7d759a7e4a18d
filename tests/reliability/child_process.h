#pragma once
// Starting the real tug binary with an environment of our choosing, killing it at a chosen
// moment, and reading what it cost.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tug::reliability {

struct ChildOptions {
    std::vector<std::string> args;  ///< after the program name
    /// The whole environment of the child (nothing is inherited). A variable absent here is
    /// unset in the child.
    std::map<std::string, std::string> env;
    /// Runs the child as this user id (only possible when the tests run as root), so folder
    /// permissions mean something.
    std::optional<uid_t> uid;
    std::string workingDir;  ///< empty: the test's own
};

/// The environment every run starts from: PATH, the closed-port time server, the dummy audio
/// driver, the sanitizer options of the suite, and no data folder.
std::map<std::string, std::string> BaseEnvironment();

class Child {
  public:
    explicit Child(const ChildOptions& options);
    ~Child();  ///< kills and reaps a child still running
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    /// Waits up to `seconds`; true when the child ended (then exitCode/signal are set).
    bool Wait(double seconds);
    /// SIGKILL now (if still running) and reap.
    void Kill();
    bool running();

    /// Exit code, or -1 when it ended by a signal.
    int exitCode() const { return exitCode_; }
    /// The signal that ended it, or 0.
    int signal() const { return signal_; }
    std::string out() const;
    std::string err() const;
    /// User plus system CPU seconds of the running child, from /proc.
    double CpuSeconds() const;

  private:
    void Reaped(int status);

    pid_t pid_ = -1;
    int exitCode_ = -1;
    int signal_ = 0;
    bool done_ = false;
    std::string outPath_, errPath_;
};

/// Kills per kill test: $TUG_KILL_ROUNDS when set to a positive number, else 500.
int KillRounds();

/// The tug binary under test: $TUG_BINARY when set, else the one built with the suite.
const char* TugBinary();

}  // namespace tug::reliability
