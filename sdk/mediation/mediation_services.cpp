/*
 * Holds the process's one mediation service in a shared slot and lets script lines steer the
 * simulated one. The public functions at the end all go through that slot to fetch, replace or
 * inspect the service. Script words reach Run, which checks them, converts them and then changes
 * the SimulatedMediation it is given. Bad input comes back as false with a message in the error
 * string.
 */
#include <string>

#include "engine/log/log.h"
#include "sdk/dispatcher/script_args.h"
#include "sdk/mediation/mediation.h"
#include "sdk/script/service_slot.h"

namespace tug::Ads {
namespace {

// The slot is a function-local static, so it is built on the first call, whichever public function
// makes it, and later calls share the same object.
ServiceSlot<MediationService, SimulatedMediation>& Slot() {
    static ServiceSlot<MediationService, SimulatedMediation> slot;
    return slot;
}

// Appears only in the unknown-command message. The branches of Run pass their own usage strings to
// ExpectWords, so a change of syntax has to be made in both places.
constexpr const char* kUsage =
    "fill-next FORMAT [COUNT], fail-next FORMAT|init [MESSAGE], fail-show FORMAT, close, click, "
    "reward grant|withhold, fill-rate P [FORMAT], latency SECONDS [FORMAT], "
    "auto-close SECONDS|off; FORMAT is interstitial, rewarded, banner or mrec";

// Leaves format untouched on failure, so callers can chain it with || and stop at the first bad
// word.
bool ReadFormat(const std::string& word, MediationFormat& format, std::string& error) {
    auto parsed = ParseMediationFormat(word);
    if (!parsed) {
        error =
            "ads: unknown ad format '" + word + "' (known: interstitial, rewarded, banner, mrec)";
        return false;
    }
    format = *parsed;
    return true;
}

// Commands without a FORMAT word loop over this list, so a format missing here would be skipped by
// a plain "latency 2".
constexpr MediationFormat kAllFormats[] = {MediationFormat::Interstitial, MediationFormat::Rewarded,
                                           MediationFormat::Banner, MediationFormat::MRec};

// The word limits given to ExpectWords count the command itself: "fill-next banner 3" is three
// words. Arguments are checked before the simulation is touched, so a rejected line changes
// nothing.
bool Run(SimulatedMediation& s, const std::vector<std::string>& words, std::string& error) {
    const std::string command = words.empty() ? std::string() : words[0];
    MediationFormat format = MediationFormat::Interstitial;
    if (command == "fill-next") {
        int count = 1;
        if (!ScriptArgs::ExpectWords(words, 2, 3, "fill-next FORMAT [COUNT]", error) ||
            !ReadFormat(words[1], format, error) ||
            (words.size() == 3 && !ScriptArgs::ReadCount(words[2], count, error))) {
            return false;
        }
        s.FillNext(format, count);
        return true;
    }
    if (command == "fail-next") {
        if (!ScriptArgs::ExpectWords(words, 2, 99, "fail-next FORMAT|init [MESSAGE]", error)) {
            return false;
        }
        // "init" is tested before ReadFormat, which would reject it as an unknown ad format.
        if (words[1] == "init") {
            s.FailNextInit();
            return true;
        }
        if (!ReadFormat(words[1], format, error)) return false;
        const std::string message = words.size() > 2 ? ScriptArgs::Join(words, 2) : "No fill";
        s.FailNext(format, message);
        return true;
    }
    if (command == "fail-show") {
        if (!ScriptArgs::ExpectWords(words, 2, 2, "fail-show interstitial|rewarded", error) ||
            !ReadFormat(words[1], format, error)) {
            return false;
        }
        s.FailNextShow(format);
        return true;
    }
    // Extra words, as in "close now", fail this test and fall through to the unknown-command
    // error.
    if ((command == "close" || command == "click") && words.size() == 1) {
        const bool done = command == "close" ? s.CloseShowing() : s.ClickShowing();
        // The moment an ad is on screen depends on load times; a step that comes too early is
        // reported, not fatal.
        if (!done) Log::Warningf("sdk ads {}: no full-screen ad is on screen", command);
        return true;
    }
    if (command == "reward") {
        if (!ScriptArgs::ExpectWords(words, 2, 2, "reward grant|withhold", error)) return false;
        if (words[1] != "grant" && words[1] != "withhold") {
            error = "ads: reward expects grant or withhold, got '" + words[1] + "'";
            return false;
        }
        s.SetRewardGranted(words[1] == "grant");
        return true;
    }
    if (command == "fill-rate" || command == "latency") {
        double value = 0.0;
        if (!ScriptArgs::ExpectWords(words, 2, 3, command + " VALUE [FORMAT]", error)) return false;
        const bool ok = command == "fill-rate" ? ScriptArgs::ReadProbability(words[1], value, error)
                                               : ScriptArgs::ReadSeconds(words[1], value, error);
        if (!ok) return false;
        if (words.size() == 3 && !ReadFormat(words[2], format, error)) return false;
        // With "latency 2 rewarded" only the rewarded settings change; with "latency 2" all four
        // formats get the value. The format variable counts only when a third word was given,
        // because otherwise it still holds its initial Interstitial.
        for (MediationFormat f : kAllFormats) {
            if (words.size() == 3 && f != format) continue;
            auto& fs = s.settings(f);
            (command == "fill-rate" ? fs.fillRate : fs.latencySeconds) = value;
        }
        return true;
    }
    if (command == "auto-close") {
        if (!ScriptArgs::ExpectWords(words, 2, 2, "auto-close SECONDS|off", error)) return false;
        if (words[1] == "off") {
            // An empty optional means off, which keeps it distinct from a number of seconds.
            s.settings().autoCloseSeconds.reset();
            return true;
        }
        double seconds = 0.0;
        if (!ScriptArgs::ReadSeconds(words[1], seconds, error)) return false;
        s.settings().autoCloseSeconds = seconds;
        return true;
    }
    error = "ads: unknown command '" + ScriptArgs::Join(words, 0) + "' (known: " + kUsage + ")";
    return false;
}

}  // namespace

MediationService& mediation() {
    return Slot().get();
}

std::unique_ptr<MediationService> InstallMediation(std::unique_ptr<MediationService> incoming) {
    return Slot().Install(std::move(incoming));
}

SimulatedMediation* simulatedMediation() {
    return Slot().standIn();
}

void RegisterMediationScript() {
    Slot().RegisterScript("ads", &Run);
}

}  // namespace tug::Ads
