/*
 * Turns script lines for the consent service into calls on its simulated version, and gives
 * callers whichever consent service is in place. Both sides meet in one shared slot: the accessors
 * ask it for the service, and Run is registered with it under the name "consent". Run checks all
 * the words of a line before it changes the simulation, so a rejected line leaves the settings as
 * they were and only fills in the error.
 */
#include <string>

#include "sdk/consent/consent.h"
#include "sdk/dispatcher/script_args.h"
#include "sdk/script/service_slot.h"

namespace tug::Consent {
namespace {

// The slot is built on the first call, so it is ready even when other static initialisers ask for
// it.
ServiceSlot<ConsentService, SimulatedConsent>& Slot() {
    static ServiceSlot<ConsentService, SimulatedConsent> slot;
    return slot;
}

// Matching is exact and case-sensitive: "Grant" gives nullopt, which Run turns into an error that
// quotes the word.
std::optional<ConsentChoice> ParseChoice(const std::string& word) {
    if (word == "grant") return ConsentChoice::Grant;
    if (word == "refuse") return ConsentChoice::Refuse;
    if (word == "dismiss") return ConsentChoice::Dismiss;
    return std::nullopt;
}

constexpr const char* kUsage =
    "choose grant|refuse|dismiss, default grant|refuse|dismiss, hold, region eea|other, "
    "fail-next update|load|show, latency SECONDS, reset";

bool Run(SimulatedConsent& s, const std::vector<std::string>& words, std::string& error) {
    // An empty line becomes an empty command, which matches no branch and ends in the
    // unknown-command error.
    const std::string command = words.empty() ? std::string() : words[0];
    if (command == "choose" || command == "default") {
        if (!ScriptArgs::ExpectWords(words, 2, 2, command + " grant|refuse|dismiss", error)) {
            return false;
        }
        auto choice = ParseChoice(words[1]);
        if (!choice) {
            error = "consent: expected grant, refuse or dismiss, got '" + words[1] + "'";
            return false;
        }
        if (command == "choose") {
            s.Choose(*choice);
        } else {
            s.settings().defaultChoice = *choice;
        }
        return true;
    }
    // The word count is part of the match, so "hold now" falls through to the last error, which
    // quotes the whole line.
    if (command == "hold" && words.size() == 1) {
        s.HoldNextForm();
        return true;
    }
    if (command == "reset" && words.size() == 1) {
        s.Reset();
        return true;
    }
    if (command == "region") {
        if (!ScriptArgs::ExpectWords(words, 2, 2, "region eea|other", error)) return false;
        if (words[1] == "eea") {
            s.settings().region = SimulatedConsent::Region::EEA;
        } else if (words[1] == "other") {
            s.settings().region = SimulatedConsent::Region::Other;
        } else {
            error = "consent: region expects eea or other, got '" + words[1] + "'";
            return false;
        }
        return true;
    }
    if (command == "fail-next") {
        if (!ScriptArgs::ExpectWords(words, 2, 2, "fail-next update|load|show", error)) {
            return false;
        }
        if (words[1] == "update") {
            s.FailNext(SimulatedConsent::Step::Update);
        } else if (words[1] == "load") {
            s.FailNext(SimulatedConsent::Step::Load);
        } else if (words[1] == "show") {
            s.FailNext(SimulatedConsent::Step::Show);
        } else {
            error = "consent: fail-next expects update, load or show, got '" + words[1] + "'";
            return false;
        }
        return true;
    }
    if (command == "latency") {
        double seconds = 0.0;
        // The count check must come first: it stops the evaluation before words[1] is read on a
        // line that has no second word.
        if (!ScriptArgs::ExpectWords(words, 2, 2, "latency SECONDS", error) ||
            !ScriptArgs::ReadSeconds(words[1], seconds, error)) {
            return false;
        }
        // One figure sets both delays: "latency 2" gives 2 seconds to the update and 2 more to the
        // form load.
        s.settings().updateSeconds = seconds;
        s.settings().formLoadSeconds = seconds;
        return true;
    }
    error = "consent: unknown command '" + ScriptArgs::Join(words, 0) + "' (known: " + kUsage + ")";
    return false;
}

}  // namespace

ConsentService& service() {
    return Slot().get();
}

std::unique_ptr<ConsentService> Install(std::unique_ptr<ConsentService> incoming) {
    return Slot().Install(std::move(incoming));
}

SimulatedConsent* simulated() {
    return Slot().standIn();
}

void RegisterScriptCommands() {
    Slot().RegisterScript("consent", &Run);
}

}  // namespace tug::Consent
