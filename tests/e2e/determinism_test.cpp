// Headless runs that talk to real servers repeat exactly: the fixed-step loop waits for a request
// in flight instead of running ahead of it, so a server's answer lands on the same frame however
// long it takes, and a slow server is not timed out by game time racing ahead of the wall clock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/e2e/trace_lines.h"
#include "tests/network_time/loopback_server.h"

namespace tug::e2e {
namespace {

std::string HttpDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

/// Serves the remote configuration and the time, each answer after a random delay.
class SlowServers {
  public:
    explicit SlowServers(int maxDelayMs)
        : server_([this, maxDelayMs](httplib::Server& s) {
              s.Get("/config.json",
                    [this, maxDelayMs](const httplib::Request&, httplib::Response& res) {
                        Pause(maxDelayMs);
                        res.set_content(R"({"inter_ad_on_off": true, "time_load_startapp": 3})",
                                        "application/json");
                    });
              s.Get("/time", [this, maxDelayMs](const httplib::Request&, httplib::Response& res) {
                  Pause(maxDelayMs);
                  res.set_header("Date", HttpDateNow());
                  res.set_content("", "text/plain");
              });
          }) {}
    std::string url(const std::string& path) const { return server_.url(path); }

  private:
    void Pause(int maxDelayMs) {
        int ms = 0;
        {
            std::lock_guard lock(mutex_);
            ms = std::uniform_int_distribution<int>(0, maxDelayMs)(random_);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    std::mutex mutex_;
    std::mt19937 random_{std::random_device{}()};
    loopback::LoopbackHttpServer server_;
};

/// The trace as text, with the two values that read the wall clock left out: how far the device
/// clock is from the server's, and the date of the last fetch.
std::string Comparable(const std::string& path) {
    const std::regex fetchDate("last fetch time [^)]*");
    std::string out;
    for (auto j : TraceLines(path)) {
        if (j["kind"] == "pref" && j.value("key", "") == "DefferTimeGoogleVsUnbiasedTime") {
            j.erase("value");
        } else if (j["kind"] == "log") {
            j["text"] = std::regex_replace(j["text"].get<std::string>(), fetchDate,
                                           "last fetch time (now)");
        }
        out += j.dump() + "\n";
    }
    return out;
}

TEST(DeterminismTest, TwentyParallelRunsAgainstSlowServersWriteOneTrace) {
    SlowServers servers(400);
    setenv("TUG_TIME_SERVER_URL", servers.url("/time").c_str(), 1);
    constexpr int kRuns = 20;
    std::vector<TempDir> dirs(kRuns);
    std::vector<ProcessResult> results(kRuns);
    const std::string script = R"(0 await "[Root]/PlayButton"
+0.5 click "[Root]/PlayButton"
+0 await "[Root]/Level Root/Level01/StartScreen/StartButton"
+0.5 tap "@[Root]/Level Root/Level01/StartScreen/StartButton"
+3 drag "@[Root]/Level Root/Level01/Gameplay/Ball" to 414,690 over 1.0
+6 quit
)";
    std::vector<std::thread> runs;
    for (int i = 0; i < kRuns; ++i) {
        WriteText(dirs[i].file("run.script"), script);
        runs.emplace_back([&, i] {
            results[i] = RunTug({"--headless", "--seed", "7", "--data-dir", dirs[i].file("data"),
                                 "--remote-config", servers.url("/config.json"), "--script",
                                 dirs[i].file("run.script"), "--trace", dirs[i].file("trace")},
                                180.0);
        });
    }
    for (auto& run : runs) run.join();
    setenv("TUG_TIME_SERVER_URL", "http://127.0.0.1:9/", 1);

    for (int i = 0; i < kRuns; ++i)
        ASSERT_EQ(results[i].exitCode, 0) << i << ": " << results[i].err;
    const std::string first = Comparable(dirs[0].file("trace"));
    const auto trace = TraceLines(dirs[0].file("trace"));
    ASSERT_NE(FindLine(trace, "remote_config", {{"event", "fetch"}, {"status", "success"}}),
              nullptr)
        << first;
    ASSERT_NE(FindLine(trace, "pref", {{"key", "IsUsingUbiasedTime"}}), nullptr)
        << "the time server answered";
    for (int i = 1; i < kRuns; ++i) {
        EXPECT_EQ(Comparable(dirs[i].file("trace")), first) << "run " << i << " differs";
    }
}

// A time server slower than the run's whole game time still gets its answer in: the request's
// timeout is counted in real time.
TEST(DeterminismTest, ASlowTimeServerIsNotTimedOutByTheFixedClock) {
    loopback::LoopbackHttpServer server([](httplib::Server& s) {
        s.Get("/time", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            res.set_header("Date", HttpDateNow());
            res.set_content("", "text/plain");
        });
    });
    setenv("TUG_TIME_SERVER_URL", server.url("/time").c_str(), 1);
    TempDir dir;
    ProcessResult r = RunTug({"--headless", "--seconds", "1", "--seed", "1", "--data-dir",
                              dir.file("data"), "--trace", dir.file("trace")});
    setenv("TUG_TIME_SERVER_URL", "http://127.0.0.1:9/", 1);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto trace = TraceLines(dir.file("trace"));
    EXPECT_NE(FindLine(trace, "pref", {{"key", "IsUsingUbiasedTime"}}), nullptr);
    EXPECT_EQ(r.err.find("Network time: no answer"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tug::e2e
