#include <string>

#include "engine/log/log.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/dispatcher/script_args.h"
#include "sdk/script/service_slot.h"

namespace tug::Ads {
namespace {

// A function-local static is built on first use, so a call made during another file's static
// initialization still finds a constructed slot.
ServiceSlot<AdNetworkService, SimulatedAdNetwork>& Slot() {
    static ServiceSlot<AdNetworkService, SimulatedAdNetwork> slot;
    return slot;
}

constexpr const char* kUsage =
    "fill-next FORMAT [COUNT], fail-next FORMAT [MESSAGE], fail-show app-open, close, "
    "click FORMAT, fill-rate P [FORMAT], latency SECONDS [FORMAT], auto-close SECONDS|off; "
    "FORMAT is banner, app-open or native";

// Writes `format` only on success and `error` only on failure, so the caller's default survives a
// bad word.
bool ReadFormat(const std::string& word, AdNetworkFormat& format, std::string& error) {
    auto parsed = ParseAdNetworkFormat(word);
    if (!parsed) {
        error = "adnet: unknown ad format '" + word + "' (known: banner, app-open, native)";
        return false;
    }
    format = *parsed;
    return true;
}

// False means the command was malformed and `error` says why. A well-formed command that finds no
// ad to act on logs a warning and still returns true.
bool Run(SimulatedAdNetwork& s, const std::vector<std::string>& words, std::string& error) {
    const std::string command = words.empty() ? std::string() : words[0];
    AdNetworkFormat format = AdNetworkFormat::Banner;
    if (command == "fill-next") {
        int count = 1;
        // The word count check must stay first, because the operands after it index `words`.
        if (!ScriptArgs::ExpectWords(words, 2, 3, "fill-next FORMAT [COUNT]", error) ||
            !ReadFormat(words[1], format, error) ||
            (words.size() == 3 && !ScriptArgs::ReadCount(words[2], count, error))) {
            return false;
        }
        s.FillNext(format, count);
        return true;
    }
    if (command == "fail-next") {
        if (!ScriptArgs::ExpectWords(words, 2, 99, "fail-next FORMAT [MESSAGE]", error) ||
            !ReadFormat(words[1], format, error)) {
            return false;
        }
        // Everything from the third word on is the message, so no count can be given here and one
        // load fails per command.
        s.FailNext(format, words.size() > 2 ? ScriptArgs::Join(words, 2) : "No fill.");
        return true;
    }
    if (command == "fail-show") {
        if (!ScriptArgs::ExpectWords(words, 2, 2, "fail-show app-open", error)) return false;
        if (words[1] != "app-open") {
            error = "adnet: only app-open ads are shown on request, got '" + words[1] + "'";
            return false;
        }
        s.FailNextShow();
        return true;
    }
    // With extra words, "close" falls through to the unknown command error.
    if (command == "close" && words.size() == 1) {
        if (!s.CloseShowing()) Log::Warning("sdk adnet close: no ad is open");
        return true;
    }
    if (command == "click") {
        if (!ScriptArgs::ExpectWords(words, 2, 2, "click FORMAT", error) ||
            !ReadFormat(words[1], format, error)) {
            return false;
        }
        if (!s.Click(format)) Log::Warningf("sdk adnet click: no {} ad is on screen", words[1]);
        return true;
    }
    if (command == "fill-rate" || command == "latency") {
        double value = 0.0;
        if (!ScriptArgs::ExpectWords(words, 2, 3, command + " VALUE [FORMAT]", error)) return false;
        const bool ok = command == "fill-rate" ? ScriptArgs::ReadProbability(words[1], value, error)
                                               : ScriptArgs::ReadSeconds(words[1], value, error);
        if (!ok) return false;
        if (words.size() == 3 && !ReadFormat(words[2], format, error)) return false;
        // Both arguments are parsed by now, so a bad format changes nothing. "latency 2 native"
        // sets native alone, while "latency 2" sets all three formats.
        for (AdNetworkFormat f :
             {AdNetworkFormat::Banner, AdNetworkFormat::AppOpen, AdNetworkFormat::Native}) {
            if (words.size() == 3 && f != format) continue;
            auto& fs = s.settings(f);
            (command == "fill-rate" ? fs.fillRate : fs.latencySeconds) = value;
        }
        return true;
    }
    if (command == "auto-close") {
        if (!ScriptArgs::ExpectWords(words, 2, 2, "auto-close SECONDS|off", error)) return false;
        if (words[1] == "off") {
            // Distinct from "auto-close 0", which stores a delay of zero: with no value, the ad
            // waits for "close".
            s.settings().autoCloseSeconds.reset();
            return true;
        }
        double seconds = 0.0;
        if (!ScriptArgs::ReadSeconds(words[1], seconds, error)) return false;
        s.settings().autoCloseSeconds = seconds;
        return true;
    }
    error = "adnet: unknown command '" + ScriptArgs::Join(words, 0) + "' (known: " + kUsage + ")";
    return false;
}

}  // namespace

AdNetworkService& network() {
    return Slot().get();
}

std::unique_ptr<AdNetworkService> InstallNetwork(std::unique_ptr<AdNetworkService> incoming) {
    return Slot().Install(std::move(incoming));
}

SimulatedAdNetwork* simulatedNetwork() {
    return Slot().standIn();
}

void RegisterNetworkScript() {
    Slot().RegisterScript("adnet", &Run);
}

}  // namespace tug::Ads
