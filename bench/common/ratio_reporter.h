#pragma once
// The water benchmarks' shared report: the usual console output, then one line per drop count
// with our engine's time over raw Box2D's and the frame's p95, each against its goal.
//
// Benchmarks are named "<Kind>/<drops>"; the fastest repetition of each counts (the least
// disturbed by whatever else the machine runs).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tug::bench {

/// 35 % of a 60 Hz frame.
constexpr double kFrameGoalMs = 0.35 * 1000.0 / 60.0;
constexpr double kRatioGoal = 1.10;

struct RatioReport {
    const char* engineKind;  // e.g. "EngineWater"
    const char* rawKind;     // e.g. "RawWater"
    const char* frameKind;   // the benchmark carrying a "p95_ms" counter
    const char* ratioLabel;  // column title, e.g. "engine/raw"
    int markedDrops;         // the row to mark
    const char* mark;        // e.g. "the chosen count"
    bool realTime = false;   // compare wall time instead of CPU time
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(RatioReport report) : report_(report) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            const std::string kind = name.substr(0, slash);
            const int drops = std::stoi(name.substr(slash + 1));
            double& best = times_[drops][kind];
            const double time =
                report_.realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            if (best == 0.0 || time < best) best = time;
            if (kind == report_.frameKind) {
                auto p95 = run.counters.find("p95_ms");
                if (p95 != run.counters.end()) {
                    double& bestP95 = p95_[drops];
                    if (bestP95 == 0.0 || p95->second.value < bestP95) bestP95 = p95->second;
                }
            }
        }
    }

    void PrintSummary() const {
        std::printf("\ndrops  %10s  frame p95 ms  goals (ratio <= %.2f, p95 <= %.2f ms)\n",
                    report_.ratioLabel, kRatioGoal, kFrameGoalMs);
        for (const auto& [drops, kinds] : times_) {
            auto raw = kinds.find(report_.rawKind);
            auto engine = kinds.find(report_.engineKind);
            const double ratio = (raw != kinds.end() && engine != kinds.end() && raw->second > 0)
                                     ? engine->second / raw->second
                                     : 0.0;
            auto found = p95_.find(drops);
            const double p95 = found != p95_.end() ? found->second : 0.0;
            std::printf("%5d  %10.3f  %12.2f  %s, %s%s%s\n", drops, ratio, p95,
                        ratio > 0.0 && ratio <= kRatioGoal ? "ratio holds" : "ratio MISSED",
                        p95 > 0.0 && p95 <= kFrameGoalMs ? "p95 holds" : "p95 MISSED",
                        drops == report_.markedDrops ? "   <- " : "",
                        drops == report_.markedDrops ? report_.mark : "");
        }
    }

  private:
    RatioReport report_;
    std::map<int, std::map<std::string, double>> times_;
    std::map<int, double> p95_;
};

/// Runs the benchmarks with interleaved repetitions (a load change on the machine hits the raw
/// and the engine runs alike instead of skewing their ratio), then prints the summary.
inline int RunWithRatioReport(int argc, char** argv, const RatioReport& report) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter(report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tug::bench
