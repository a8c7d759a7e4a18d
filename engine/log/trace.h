#pragma once
// The trace: a JSON-lines record of what a player or operator could observe (screen and popup
// changes, preference writes, sounds, vibrations, analytics and ad events, log lines).
// Producers call Trace::Emit; nothing is written unless a sink is attached (--trace FILE).
#include <nlohmann/json.hpp>

#include <functional>
#include <string_view>

namespace tug {

namespace Trace {
/// True when a sink is attached; producers may skip building costly fields when false.
bool enabled();
/// Records one event of `kind` with its fields; the sink adds game time and frame.
void Emit(std::string_view kind, nlohmann::json fields = nlohmann::json::object());
/// Attaches the sink (one at a time); an empty function detaches.
void SetSink(std::function<void(std::string_view kind, const nlohmann::json& fields)> sink);
}  // namespace Trace

}  // namespace tug
