#pragma once
// Shared pieces of the stand-in service tests: a trace recorder and a data folder of their own.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log/trace.h"
#include "engine/storage/data_folder.h"
#include "tests/storage/temp_folder.h"

namespace tug::sdktest {

/// Records every trace event while it lives.
class TraceRecorder {
  public:
    TraceRecorder() {
        Trace::SetSink([this](std::string_view kind, const nlohmann::json& fields) {
            events.emplace_back(std::string(kind), fields);
        });
    }
    ~TraceRecorder() { Trace::SetSink({}); }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    std::vector<nlohmann::json> OfKind(std::string_view kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& [k, f] : events) {
            if (k == kind) out.push_back(f);
        }
        return out;
    }

    std::vector<std::pair<std::string, nlohmann::json>> events;
};

/// Points the data folder at a fresh temporary folder while it lives.
class ScopedDataFolder {
  public:
    ScopedDataFolder() { DataFolder::SetOverride(folder_.path()); }
    ~ScopedDataFolder() { DataFolder::ClearOverride(); }
    ScopedDataFolder(const ScopedDataFolder&) = delete;
    ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;

    const std::string& path() const { return folder_.path(); }
    std::string File(const std::string& name) const { return folder_.File(name); }

  private:
    testing::TempFolder folder_;
};

}  // namespace tug::sdktest
