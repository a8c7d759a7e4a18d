#include <string>

#include "sdk/analytics/analytics.h"
#include "sdk/dispatcher/script_args.h"
#include "sdk/script/service_slot.h"

namespace tug {
namespace {

/// The slot of `Service`, whose stand-in `StandIn` writes to the shared analytics file.
template <class Service, class StandIn>
ServiceSlot<Service, StandIn>& Slot() {
    // Each pair of template arguments has its own static slot, built on first use. Callers must
    // name the same pair to reach the same slot.
    static ServiceSlot<Service, StandIn> slot(
        [] { return std::make_unique<StandIn>(Analytics::SharedLog()); });
    return slot;
}

// `fail-next [COUNT]`, the one command of the recording stand-ins.
template <class Recording>
bool RunFailNext(Recording& s, const char* word, const std::vector<std::string>& words,
                 std::string& error) {
    if (!words.empty() && words[0] == "fail-next") {
        if (!ScriptArgs::ExpectWords(words, 1, 2, "fail-next [COUNT]", error)) return false;
        // Stays 1 when no number is given. The count is added to failures still pending, so
        // "fail-next" followed by "fail-next 3" refuses the next four calls.
        int count = 1;
        if (words.size() == 2 && !ScriptArgs::ReadCount(words[1], count, error)) return false;
        s.FailNext(count);
        return true;
    }
    // Also reached with no words at all, since the test above checks for that before reading
    // words[0].
    error = std::string(word) + ": unknown command '" + ScriptArgs::Join(words, 0) +
            "' (known: fail-next [COUNT])";
    return false;
}

}  // namespace

namespace Analytics {
std::shared_ptr<JsonLinesWriter> SharedLog() {
    static std::shared_ptr<JsonLinesWriter> log = std::make_shared<JsonLinesWriter>();
    return log;
}

AnalyticsService& service() {
    return Slot<AnalyticsService, RecordingAnalytics>().get();
}

std::unique_ptr<AnalyticsService> Install(std::unique_ptr<AnalyticsService> service) {
    return Slot<AnalyticsService, RecordingAnalytics>().Install(std::move(service));
}

RecordingAnalytics* recording() {
    return Slot<AnalyticsService, RecordingAnalytics>().standIn();
}

// Touches all three slots, so one call covers attribution and social as well.
void RegisterScriptCommands() {
    Slot<AnalyticsService, RecordingAnalytics>().RegisterScript(
        "analytics", [](RecordingAnalytics& s, const std::vector<std::string>& words,
                        std::string& error) { return RunFailNext(s, "analytics", words, error); });
    Slot<AttributionService, RecordingAttribution>().RegisterScript(
        "attribution",
        [](RecordingAttribution& s, const std::vector<std::string>& words, std::string& error) {
            return RunFailNext(s, "attribution", words, error);
        });
    Slot<SocialService, SimulatedSocial>().RegisterScript(
        "social",
        [](SimulatedSocial& stand, const std::vector<std::string>& words, std::string& error) {
            SimulatedSocial* s = &stand;
            // An empty command stands in for missing words, which avoids reading words[0] and
            // falls through to the error below.
            const std::string command = words.empty() ? std::string() : words[0];
            if (command == "fail-next" && words.size() == 2 && words[1] == "init") {
                s->FailNextInit();
                return true;
            }
            if ((command == "hide" || command == "show") && words.size() == 1) {
                // "show" passes true and "hide" passes false; the handlers run later through
                // SetGameShown, not during the command.
                s->SetGameShown(command == "show");
                return true;
            }
            error = "social: unknown command '" + ScriptArgs::Join(words, 0) +
                    "' (known: fail-next init, hide, show)";
            return false;
        });
}
}  // namespace Analytics

namespace Attribution {
AttributionService& service() {
    return Slot<AttributionService, RecordingAttribution>().get();
}

std::unique_ptr<AttributionService> Install(std::unique_ptr<AttributionService> service) {
    return Slot<AttributionService, RecordingAttribution>().Install(std::move(service));
}

RecordingAttribution* recording() {
    return Slot<AttributionService, RecordingAttribution>().standIn();
}
}  // namespace Attribution

namespace Social {
SocialService& service() {
    return Slot<SocialService, SimulatedSocial>().get();
}

std::unique_ptr<SocialService> Install(std::unique_ptr<SocialService> service) {
    return Slot<SocialService, SimulatedSocial>().Install(std::move(service));
}

SimulatedSocial* simulated() {
    return Slot<SocialService, SimulatedSocial>().standIn();
}
}  // namespace Social

}  // namespace tug
