#pragma once
// Reading the JSON-lines trace of a run in end-to-end tests.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tug::e2e {

/// Every line of the trace file at `path`, parsed.
std::vector<nlohmann::json> TraceLines(const std::string& path);

/// The first line of `kind` matching every member of `match` at or after game time `from`, or
/// null.
const nlohmann::json* FindLine(const std::vector<nlohmann::json>& trace, const std::string& kind,
                               const nlohmann::json& match, double from = 0.0);

/// How many lines of `kind` match every member of `match` in the game-time range [from, to).
int CountLines(const std::vector<nlohmann::json>& trace, const std::string& kind,
               const nlohmann::json& match, double from = 0.0, double to = 1e300);

}  // namespace tug::e2e
