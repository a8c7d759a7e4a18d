/*
 * Gives the program one shared access point to the remote-configuration service and lets scripts
 * steer its simulation. The accessors go through a single slot, and script lines reach Run, which
 * checks the words and then calls the matching control on the simulated service. A rejected line
 * returns false with an explanation in `error` and changes nothing in the simulation.
 */
#include <string>

#include "sdk/dispatcher/script_args.h"
#include "sdk/remote_config/remote_config.h"
#include "sdk/remote_config/remote_config_document.h"
#include "sdk/script/service_slot.h"

namespace tug::RemoteConfig {
namespace {

ServiceSlot<RemoteConfigService, SimulatedRemoteConfig>& Slot() {
    // A function-local static is built on first use, so code running during static initialization
    // elsewhere can already ask for the service.
    static ServiceSlot<RemoteConfigService, SimulatedRemoteConfig> slot;
    return slot;
}

// Shown for an unknown command. It is separate from the usage texts inside Run, so a new or
// changed command has to be entered in both.
constexpr const char* kUsage =
    "source SRC|none, set KEY VALUE, fail-next error|throttle|cancel, throttle SECONDS, "
    "dependencies STATUS [COUNT], latency SECONDS";

// Word counts include the command itself, so "set KEY VALUE" needs exactly 3. An empty line
// becomes an empty command, matches no branch and is reported as unknown.
bool Run(SimulatedRemoteConfig& s, const std::vector<std::string>& words, std::string& error) {
    const std::string command = words.empty() ? std::string() : words[0];
    if (command == "source") {
        if (!ScriptArgs::ExpectWords(words, 2, 2, "source SRC|none", error)) return false;
        // The word none stands for an empty source, leaving the values given with set as the
        // server's whole content.
        s.SetSource(words[1] == "none" ? std::string() : words[1]);
        return true;
    }
    if (command == "set") {
        if (!ScriptArgs::ExpectWords(words, 3, 3, "set KEY VALUE", error)) return false;
        // The value is typed from its spelling: true becomes a boolean, 12 a whole number and
        // other words text.
        s.SetServerValue(words[1], ParseScriptValue(words[2]));
        return true;
    }
    if (command == "fail-next") {
        if (!ScriptArgs::ExpectWords(words, 1, 2, "fail-next [error|throttle|cancel]", error)) {
            return false;
        }
        // Without a second word the failure is a plain error.
        const std::string how = words.size() == 2 ? words[1] : "error";
        if (how == "error") {
            s.FailNextFetch(SimulatedRemoteConfig::ScriptedFailure::Error);
        } else if (how == "throttle") {
            s.FailNextFetch(SimulatedRemoteConfig::ScriptedFailure::Throttle);
        } else if (how == "cancel") {
            s.FailNextFetch(SimulatedRemoteConfig::ScriptedFailure::Cancel);
        } else {
            error = "remote-config: fail-next expects error, throttle or cancel, got '" + how + "'";
            return false;
        }
        return true;
    }
    if (command == "throttle") {
        double seconds = 0.0;
        // The count is checked first, so words[1] exists by the time it is read.
        if (!ScriptArgs::ExpectWords(words, 2, 2, "throttle SECONDS", error) ||
            !ScriptArgs::ReadSeconds(words[1], seconds, error)) {
            return false;
        }
        s.ThrottleFor(seconds);
        return true;
    }
    if (command == "dependencies") {
        if (!ScriptArgs::ExpectWords(words, 2, 3, "dependencies STATUS [COUNT]", error)) {
            return false;
        }
        auto status = ParseDependencyStatus(words[1]);
        if (!status) {
            // This list is written out by hand and has to follow kStatusNames, which decides what
            // is accepted.
            error = "remote-config: unknown dependency status '" + words[1] +
                    "' (known: Available, UnavailableDisabled, UnavailableInvalid, "
                    "UnavailableMissing, UnavailablePermission, UnavailableUpdateRequired, "
                    "UnavailableUpdating, UnavailableOther)";
            return false;
        }
        // One check is affected unless a count is given.
        int count = 1;
        if (words.size() == 3 && !ScriptArgs::ReadCount(words[2], count, error)) return false;
        s.AnswerDependencies(*status, count);
        return true;
    }
    if (command == "latency") {
        double seconds = 0.0;
        if (!ScriptArgs::ExpectWords(words, 2, 2, "latency SECONDS", error) ||
            !ScriptArgs::ReadSeconds(words[1], seconds, error)) {
            return false;
        }
        // One number sets the delay of both file fetches and failures. The HTTP time limit and the
        // dependency check keep their own settings.
        s.settings().fileSeconds = seconds;
        s.settings().failureSeconds = seconds;
        return true;
    }
    error = "remote-config: unknown command '" + ScriptArgs::Join(words, 0) +
            "' (known: " + kUsage + ")";
    return false;
}

}  // namespace

RemoteConfigService& service() {
    return Slot().get();
}

// Ownership passes into the slot with the argument, and the caller owns whatever comes back.
std::unique_ptr<RemoteConfigService> Install(std::unique_ptr<RemoteConfigService> incoming) {
    return Slot().Install(std::move(incoming));
}

SimulatedRemoteConfig* simulated() {
    return Slot().standIn();
}

void RegisterScriptCommands() {
    // Run takes the simulated class, not the general interface, because controls such as
    // FailNextFetch exist only there.
    Slot().RegisterScript("remote-config", &Run);
}

}  // namespace tug::RemoteConfig
