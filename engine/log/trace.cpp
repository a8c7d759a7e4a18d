/*
 * Forwards trace events to one replaceable callback kept in a function-local static. While that
 * callback is empty, events are dropped and enabled() returns false.
 */
#include "engine/log/trace.h"

#include <string>

namespace tug::Trace {
namespace {
std::function<void(std::string_view, const nlohmann::json&)>& Sink() {
    static std::function<void(std::string_view, const nlohmann::json&)> sink;
    return sink;
}
}  // namespace

bool enabled() {
    return static_cast<bool>(Sink());
}

void Emit(std::string_view kind, nlohmann::json fields) {
    if (auto& sink = Sink()) sink(kind, fields);
}

void SetSink(std::function<void(std::string_view, const nlohmann::json&)> sink) {
    Sink() = std::move(sink);
}

}  // namespace tug::Trace
