// The soak: the real binary plays level after level from the home screen, headless, with ads
// switched on by a remote configuration and the simulated ad services failing now and then at
// seeded moments. tools/soak/make_soak_script.py composes the script: each level is played by
// the recorded solution of whichever level the game shows (the script's `solve`), also past the
// catalogue, where the game picks the levels itself.
// From the trace: every level is won once, in order; every interstitial request gets exactly
// one completion. While the child runs its resident memory is sampled from /proc; past the first
// lap of the catalogue (two laps or more) it must stay within 10 % of its size at the end of
// that lap.
//
// TUG_SOAK_LEVELS=N plays N levels instead of the suite's number, TUG_SOAK_SEED another seed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/run_process.h"

extern char** environ;

namespace tug {
namespace {

using e2e::ReadText;
using e2e::RunTug;
using e2e::TempDir;
using e2e::WriteText;

constexpr int kCatalogueLevels = 40;
/// Levels the suite plays: past the catalogue the game picks them itself.
constexpr int kSuiteLevels = 200;
/// Allowed growth of resident memory after the first lap.
constexpr double kRssGrowth = 0.10;

// Ads on, capped every 12 s. The rating prompt stays away: it shows when its count of level starts
// ("done_rate", from 2 here, as after its one showing) equals "level_show_rate", and the count
// only grows.
constexpr const char* kConfig = R"({"inter_ad_on_off": true, "banner_ad_on_off": true,
"collap_ad_on_off": true, "mrec_ad_on_off": true, "open_ad_on_off": true,
"banner_ad_MAX_on_off": true, "native_ad_on_off": true, "rate_on_off": true,
"inter_ad_capping_time": 12, "open_ad_capping_time": 35, "time_refresh_banner": 30,
"collap_life_time": 8, "mrec_ad_id": "0123456789abcdef", "level_show_rate": 1})";

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

/// The resident set of `pid` in kB (VmRSS of /proc/<pid>/status), or 0 when it has gone.
long RssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

struct Sample {
    int levelsWon = 0;  // "level_won" lines in the trace so far
    long rssKb = 0;
};

struct SoakRun {
    int exitCode = -1;
    std::string err;
    std::vector<Sample> samples;
    double wallSeconds = 0;
};

/// Runs tug with `args`, sampling its memory and the won levels of `tracePath` every 100 ms.
SoakRun RunSampled(const std::vector<std::string>& args, const std::string& tracePath,
                   const std::string& errPath, double timeoutSeconds) {
    SoakRun run;
    std::vector<std::string> argvText = {TUG_BINARY};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    setenv("TUG_TIME_SERVER_URL", "http://127.0.0.1:9/", 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        run.err = "cannot start " + argvText[0];
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto deadline =
        start + std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    std::ifstream trace;
    std::string pending;
    int won = 0;
    int status = 0;
    for (;;) {
        // New trace text since the last sample; a line is counted once it is complete.
        if (!trace.is_open()) trace.open(tracePath, std::ios::binary);
        if (trace.is_open()) {
            trace.clear();
            std::string chunk((std::istreambuf_iterator<char>(trace)),
                              std::istreambuf_iterator<char>());
            pending += chunk;
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                if (pending.find(R"("kind":"level_won")") < end) ++won;
                pending.erase(0, end + 1);
            }
        }
        if (const long rss = RssKb(pid); rss > 0) run.samples.push_back({won, rss});
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.err = "timed out after " + std::to_string(timeoutSeconds) + " s\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run.err.empty())
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err += ReadText(errPath);
    return run;
}

/// The soak script for `levels` levels, made by the tool; empty with `error` set on failure.
std::string MakeScript(int levels, int seed, TempDir& dir, std::string& error) {
    const std::string out = dir.file("soak.script");
    // No shell: the tool is started directly with its arguments.
    std::vector<std::string> argvText = {
        "python3",  std::string(TUG_SOURCE_DIR) + "/tools/soak/make_soak_script.py",
        "--levels", std::to_string(levels),
        "--seed",   std::to_string(seed),
        "--out",    out};
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
        error = "cannot start python3";
        return {};
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "tools/soak/make_soak_script.py failed";
        return {};
    }
    return out;
}

std::vector<nlohmann::json> TraceLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::istringstream in(ReadText(path));
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

TEST(Soak, LevelAfterLevelWithFailingAdServices) {
    const int seed = EnvInt("TUG_SOAK_SEED", 1);
    const int levels = EnvInt("TUG_SOAK_LEVELS", kSuiteLevels);
    TempDir dir;
    std::string error;
    const std::string script = MakeScript(levels, seed, dir, error);
    ASSERT_FALSE(script.empty()) << error;
    WriteText(dir.file("config.json"), kConfig);
    const std::string data = dir.file("data");
    for (const char* key : {"done_rate", "done_ads"}) {
        // The rating prompt has had its one showing, which leaves "done_ads" made.
        auto r = RunTug({"prefs", "set", "--int", key, key == std::string("done_rate") ? "2" : "1",
                         "--data-dir", data});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const SoakRun run = RunSampled(
        {"--headless", "--seed", std::to_string(seed), "--data-dir", data, "--remote-config",
         dir.file("config.json"), "--script", script, "--trace", dir.file("trace.jsonl")},
        dir.file("trace.jsonl"), dir.file("err.txt"), 120.0 + 8.0 * levels);
    const auto trace = TraceLines(dir.file("trace.jsonl"));

    // Every level won once, in order: a stuck level stops the script at its NEXT press.
    std::vector<int> won;
    for (const auto& j : trace) {
        if (j["kind"] == "level_won") {
            EXPECT_EQ(j["bonus"], false) << "the bonus offers are declined";
            won.push_back(j["level"].get<int>());
        }
    }
    std::vector<int> expected(static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
    std::string problems;  // the program's own error lines ("tug: FILE:LINE: ..."), not its log
    std::istringstream errLines(run.err);
    for (std::string line; std::getline(errLines, line);) {
        if (line.rfind("tug: ", 0) == 0 || line.rfind("timed out", 0) == 0) problems += line + "\n";
    }
    // The level that stopped the run, by the solution played on it.
    std::string lastSolution;
    for (const auto& j : trace) {
        if (j["kind"] == "script" && j.contains("solution")) lastSolution = j["solution"];
    }
    if (won != expected && !lastSolution.empty())
        problems +=
            "level " + std::to_string(won.size() + 1) + " was played by " + lastSolution + "\n";
    EXPECT_EQ(won, expected) << problems;
    EXPECT_EQ(run.exitCode, 0) << problems;

    // Each interstitial request completes exactly once, at once or when its ad has gone; the
    // completion of a request shown comes before the next request of its placement.
    std::map<std::string, int> open;
    int requests = 0, shown = 0, completions = 0;
    for (const auto& j : trace) {
        if (j["kind"] == "ad_call" && j["format"] == "interstitial") {
            ++requests;
            shown += j["result"] == "shown" ? 1 : 0;
            EXPECT_EQ(open[j["placement"]]++, 0)
                << "a " << j["placement"] << " request at t=" << j["t"]
                << " while the previous one has not completed";
        }
        if (j["kind"] == "ad_done" && j["format"] == "interstitial") {
            ++completions;
            EXPECT_EQ(open[j["placement"]]--, 1)
                << "a completion without its request at t=" << j["t"];
        }
    }
    EXPECT_EQ(completions, requests);
    EXPECT_GT(shown, 0) << "no interstitial was shown: the ads were not set up";
    EXPECT_LT(shown, requests) << "no request passed without an ad: no failure took effect";

    // Memory: the size at the end of the first lap, and the largest after it.
    long afterLap = 0, peakAfter = 0;
    for (const Sample& s : run.samples) {
        if (s.levelsWon < kCatalogueLevels) continue;
        if (afterLap == 0) afterLap = s.rssKb;
        peakAfter = std::max(peakAfter, s.rssKb);
    }
    const long last = run.samples.empty() ? 0 : run.samples.back().rssKb;
    // The size as each lap of the catalogue ends, to show the trend.
    std::string laps;
    for (int lap = 1; lap * kCatalogueLevels <= static_cast<int>(won.size()); ++lap) {
        auto end = std::find_if(run.samples.begin(), run.samples.end(), [lap](const Sample& s) {
            return s.levelsWon >= lap * kCatalogueLevels;
        });
        if (end != run.samples.end())
            laps += (laps.empty() ? "" : ", ") + std::to_string(end->rssKb) + " kB";
    }
    std::cout << "soak: RSS as each lap of " << kCatalogueLevels << " levels ends: " << laps
              << "\n";
    std::cout << "soak: " << won.size() << " levels won, " << requests << " interstitial requests ("
              << shown << " shown), " << completions << " completions, RSS after lap 1 " << afterLap
              << " kB, peak after " << peakAfter << " kB, at the end " << last << " kB, "
              << run.wallSeconds << " s wall\n";
    ::testing::Test::RecordProperty("rss_after_first_lap_kb", std::to_string(afterLap));
    ::testing::Test::RecordProperty("rss_end_kb", std::to_string(last));
    if (levels >= 2 * kCatalogueLevels) {
        ASSERT_GT(afterLap, 0) << "no sample after the first lap";
        EXPECT_LE(static_cast<double>(peakAfter), afterLap * (1.0 + kRssGrowth))
            << "resident memory grew from " << afterLap << " kB after the first lap to "
            << peakAfter << " kB";
    }
}

}  // namespace
}  // namespace tug
