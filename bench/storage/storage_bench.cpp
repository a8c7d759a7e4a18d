// The preference store under another process's lock, against the same work with it free.
//
//   Write/free, Write/locked     one SetInt (locked: the lock is already known, the change waits)
//   FirstWriteIntoALock          the first SetInt that meets a lock: it waits kFrameWaitMs
//   FrameTry/locked              the per-frame try of the waiting changes while the lock stays
//   Level/free, Level/locked     the real binary playing level 1 headless; "locked" holds a
//                                write transaction from before the start until the level is won
//
// After the table: one line with the level's locked/free ratio (goal: below 3).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/log.h"
#include "engine/storage/preference_store.h"

extern char** environ;

namespace tug {
namespace {

namespace fs = std::filesystem;

/// A fresh folder, removed at the end.
class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "tug-bench-storage-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

/// Another connection holding a write transaction.
class WriteLock {
  public:
    explicit WriteLock(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        Take();
    }
    ~WriteLock() {
        Release();
        sqlite3_close(db_);
    }
    void Take() {
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void Release() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }
    bool held() const { return held_; }

  private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

void Write(benchmark::State& state) {
    const bool locked = state.range(0) == 1;
    Folder folder;
    LogCapture quiet;  // the lock's one warning stays out of the table
    PreferenceStore store(folder.File(PreferenceStore::kFileName));
    store.SetInt("counter", 0);
    WriteLock lock(store.path());
    if (!locked) lock.Release();
    store.SetInt("counter", 1);  // meets the lock once, before the timing
    int value = 2;
    for (auto _ : state) benchmark::DoNotOptimize(store.SetInt("counter", value++));
    state.counters["waiting"] = static_cast<double>(store.waitingCount());
    state.SetLabel(locked ? "locked" : "free");
}
BENCHMARK(Write)->ArgName("locked")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void FirstWriteIntoALock(benchmark::State& state) {
    Folder folder;
    LogCapture quiet;
    PreferenceStore store(folder.File(PreferenceStore::kFileName));
    store.SetInt("counter", 0);
    WriteLock lock(store.path());
    lock.Release();
    int value = 1;
    for (auto _ : state) {
        state.PauseTiming();
        lock.Release();
        store.RetryWaitingWrites();  // a frame with the lock gone writes what waits
        lock.Take();
        state.ResumeTiming();
        store.SetInt("counter", value++);
    }
    state.counters["held"] = lock.held() ? 1 : 0;
}
BENCHMARK(FirstWriteIntoALock)->Unit(benchmark::kMillisecond)->UseRealTime();

void FrameTry(benchmark::State& state) {
    Folder folder;
    LogCapture quiet;
    PreferenceStore store(folder.File(PreferenceStore::kFileName));
    WriteLock lock(store.path());
    store.SetString("KEY_SETTINGS", R"({"SOUND":true,"MUSIC":true,"VIBRATE":true})");
    for (auto _ : state) store.RetryWaitingWrites();
    state.counters["waiting"] = static_cast<double>(store.waitingCount());
    state.SetLabel("locked");
}
BENCHMARK(FrameTry)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// A level of the real binary

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Starts the game (output to /dev/null) with the environment the tests use.
pid_t StartTug(const std::vector<std::string>& args) {
    std::vector<std::string> words = {TUG_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TUG_TIME_SERVER_URL=http://127.0.0.1:9/",
                                    "SDL_AUDIODRIVER=dummy"};
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, TUG_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// Waits for `pid`, calling `poll` every few milliseconds; the exit code.
int WaitFor(pid_t pid, const std::function<void()>& poll) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (poll) poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<bool, std::vector<double>>& LevelSeconds() {
    static std::map<bool, std::vector<double>> seconds;
    return seconds;
}

void Level(benchmark::State& state) {
    const bool locked = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        Folder folder;
        const std::string data = folder.File("data");
        fs::create_directory(data);
        std::ofstream(folder.File("one.script")) << "11 click \"[Root]/PlayButton\"\n"
                                                    "+0 solve within 60\n"
                                                    "+0 await \"[Root]/Interface/ButtonComplete\" "
                                                    "within 30\n"
                                                    "+0.5 quit\n";
        // The rating prompt has had its one showing, as for any player past level 1.
        WaitFor(StartTug({"prefs", "set", "--int", "done_rate", "2", "--data-dir", data}), nullptr);
        std::optional<WriteLock> lock;
        if (locked) lock.emplace(data + "/" + PreferenceStore::kFileName);
        const std::string trace = folder.File("trace.jsonl");
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const pid_t pid =
            StartTug({"--headless", "--seed", "5", "--data-dir", data, "--script",
                      folder.File("one.script"), "--trace", trace, "--seconds", "150"});
        const int code = WaitFor(pid, [&] {
            if (lock && ReadWhole(trace).find("\"level_won\"") != std::string::npos) lock.reset();
        });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code != 0) {
            state.SkipWithError("the game did not end normally");
            break;
        }
        LevelSeconds()[locked].push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.SetLabel(locked ? "locked" : "free");
}
BENCHMARK(Level)->ArgName("locked")->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(
    benchmark::kMillisecond);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace
}  // namespace tug

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& seconds = tug::LevelSeconds();
    if (!seconds[false].empty() && !seconds[true].empty()) {
        const double free = tug::Median(seconds[false]);
        const double locked = tug::Median(seconds[true]);
        std::printf(
            "level 1 headless, median of %zu: free %.3f s, locked %.3f s, ratio %.2f "
            "(goal < 3)\n",
            seconds[true].size(), free, locked, locked / free);
    }
    return 0;
}
