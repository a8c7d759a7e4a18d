/*
 * Parses a trace file into memory and searches it by kind, members and game time. FindLine and
 * CountLines share one matching rule and add their own time limits.
 */
#include "tests/e2e/trace_lines.h"

#include <sstream>

#include "tests/e2e/run_process.h"

namespace tug::e2e {
namespace {
// Extra members of the line are ignored, and an empty match leaves the kind as the sole condition.
bool Matches(const nlohmann::json& line, const std::string& kind, const nlohmann::json& match) {
    if (line["kind"] != kind) return false;
    for (const auto& [key, value] : match.items()) {
        if (!line.contains(key) || line[key] != value) return false;
    }
    return true;
}
}  // namespace

std::vector<nlohmann::json> TraceLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::istringstream in(ReadText(path));
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}

const nlohmann::json* FindLine(const std::vector<nlohmann::json>& trace, const std::string& kind,
                               const nlohmann::json& match, double from) {
    for (const auto& j : trace) {
        // The slack absorbs rounding in times. The pointer leads into the caller's vector, which
        // must outlive it unchanged.
        if (j["t"].get<double>() >= from - 1e-9 && Matches(j, kind, match)) return &j;
    }
    return nullptr;
}

int CountLines(const std::vector<nlohmann::json>& trace, const std::string& kind,
               const nlohmann::json& match, double from, double to) {
    int n = 0;
    for (const auto& j : trace) {
        const double t = j["t"].get<double>();
        // Both limits shift alike, so adjoining ranges count a line on their border once.
        if (t >= from - 1e-9 && t < to - 1e-9 && Matches(j, kind, match)) ++n;
    }
    return n;
}

}  // namespace tug::e2e
