#include <string>

#include "sdk/analytics/analytics.h"
#include "sdk/dispatcher/script_args.h"
#include "sdk/script/script_hooks.h"

namespace tug {
namespace {

template <class T>
std::unique_ptr<T>& Slot() {
    static std::unique_ptr<T> slot;
    return slot;
}

template <class T>
std::unique_ptr<T> Swap(std::unique_ptr<T> incoming) {
    std::swap(Slot<T>(), incoming);
    return incoming;
}

// `fail-next [COUNT]`.
bool FailNextCount(const std::vector<std::string>& words, int& count, std::string& error) {
    if (!ScriptArgs::ExpectWords(words, 1, 2, "fail-next [COUNT]", error)) return false;
    count = 1;
    return words.size() < 2 || ScriptArgs::ReadCount(words[1], count, error);
}

bool NotSimulated(const char* service, std::string& error) {
    error = std::string(service) + ": the installed service is not the stand-in";
    return false;
}

}  // namespace

namespace Analytics {
std::shared_ptr<JsonLinesWriter> SharedLog() {
    static std::shared_ptr<JsonLinesWriter> log = std::make_shared<JsonLinesWriter>();
    return log;
}

AnalyticsService& service() {
    auto& slot = Slot<AnalyticsService>();
    if (!slot) slot = std::make_unique<RecordingAnalytics>(SharedLog());
    return *slot;
}

std::unique_ptr<AnalyticsService> Install(std::unique_ptr<AnalyticsService> service) {
    return Swap(std::move(service));
}

RecordingAnalytics* recording() {
    return dynamic_cast<RecordingAnalytics*>(&service());
}

void RegisterScriptCommands() {
    SdkScript::Register("analytics", [](const std::vector<std::string>& words, std::string& error) {
        auto* s = recording();
        if (s == nullptr) return NotSimulated("analytics", error);
        if (!words.empty() && words[0] == "fail-next") {
            int count = 1;
            if (!FailNextCount(words, count, error)) return false;
            s->FailNext(count);
            return true;
        }
        error = "analytics: unknown command '" + ScriptArgs::Join(words, 0) +
                "' (known: fail-next [COUNT])";
        return false;
    });
    SdkScript::Register("attribution",
                        [](const std::vector<std::string>& words, std::string& error) {
                            auto* s = Attribution::recording();
                            if (s == nullptr) return NotSimulated("attribution", error);
                            if (!words.empty() && words[0] == "fail-next") {
                                int count = 1;
                                if (!FailNextCount(words, count, error)) return false;
                                s->FailNext(count);
                                return true;
                            }
                            error = "attribution: unknown command '" + ScriptArgs::Join(words, 0) +
                                    "' (known: fail-next [COUNT])";
                            return false;
                        });
    SdkScript::Register("social", [](const std::vector<std::string>& words, std::string& error) {
        auto* s = Social::simulated();
        if (s == nullptr) return NotSimulated("social", error);
        const std::string command = words.empty() ? std::string() : words[0];
        if (command == "fail-next" && words.size() == 2 && words[1] == "init") {
            s->FailNextInit();
            return true;
        }
        if ((command == "hide" || command == "show") && words.size() == 1) {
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
    auto& slot = Slot<AttributionService>();
    if (!slot) slot = std::make_unique<RecordingAttribution>(Analytics::SharedLog());
    return *slot;
}

std::unique_ptr<AttributionService> Install(std::unique_ptr<AttributionService> service) {
    return Swap(std::move(service));
}

RecordingAttribution* recording() {
    return dynamic_cast<RecordingAttribution*>(&service());
}
}  // namespace Attribution

namespace Social {
SocialService& service() {
    auto& slot = Slot<SocialService>();
    if (!slot) slot = std::make_unique<SimulatedSocial>(Analytics::SharedLog());
    return *slot;
}

std::unique_ptr<SocialService> Install(std::unique_ptr<SocialService> service) {
    return Swap(std::move(service));
}

SimulatedSocial* simulated() {
    return dynamic_cast<SimulatedSocial*>(&service());
}
}  // namespace Social

}  // namespace tug
