/*
 * Simulates the store's review flow on timed callbacks and lets script lines steer it. A request
 * yields a numbered ticket, which a launch then checks against the ids issued and used so far.
 * Both calls settle their error at once but complete the returned operation later through
 * callbacks_, so callers wait on the operation. The Review functions share one slot holding the
 * installed service, and the script handler works on the simulated one in it.
 */
#include "sdk/review/review.h"

#include "engine/log/log.h"
#include "engine/os/os.h"
#include "sdk/dispatcher/script_args.h"
#include "sdk/script/service_slot.h"

namespace tug {

const char* ReviewErrorName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::NetworkUnavailable:
            return "NetworkUnavailable";
        case ReviewErrorCode::ServiceUnavailable:
            return "ServiceUnavailable";
        case ReviewErrorCode::InvalidRequest:
            return "InvalidRequest";
        case ReviewErrorCode::InternalError:
            return "InternalError";
    }
    // Reached only by a value outside the enumerators, such as one cast from an int.
    return "InternalError";
}

SimulatedReviewService::SimulatedReviewService(Settings settings) : settings_(settings) {}

std::shared_ptr<ServiceOperation<ReviewRequestResult>> SimulatedReviewService::RequestReviewFlow() {
    ++requests_;
    auto op = std::make_shared<ServiceOperation<ReviewRequestResult>>();
    // An armed failure serves one call: it is taken and cleared here, and it wins over the network
    // check below. Reachability is sampled now, so losing the network during the wait does not
    // change the outcome.
    ReviewErrorCode error = failRequest_;
    failRequest_ = ReviewErrorCode::NoError;
    if (error == ReviewErrorCode::NoError && !Os::network().isReachable()) {
        error = ReviewErrorCode::NetworkUnavailable;
    }
    callbacks_.After(settings_.requestSeconds, [this, op, error] {
        ReviewRequestResult result;
        result.error = error;
        if (error == ReviewErrorCode::NoError) {
            // Ids are drawn on completion, so a failed request uses none. They start at 1, which
            // leaves 0 free to mean no valid ticket.
            result.ticket = std::make_shared<const ReviewTicket>(ReviewTicket{nextTicket_++});
        }
        op->Complete(result);
    });
    return op;
}

std::shared_ptr<ServiceOperation<ReviewLaunchResult>> SimulatedReviewService::LaunchReviewFlow(
    std::shared_ptr<const ReviewTicket> ticket) {
    ++launches_;
    auto op = std::make_shared<ServiceOperation<ReviewLaunchResult>>();
    ReviewErrorCode error = failLaunch_;
    failLaunch_ = ReviewErrorCode::NoError;
    // A bad ticket overrides an armed failure, which is used up all the same. With nextTicket_ at
    // 2, id 1 passes once, while 0 and 2 were never issued.
    if (ticket == nullptr || ticket->id == 0 || ticket->id >= nextTicket_ ||
        usedTickets_.count(ticket->id) != 0) {
        error = ReviewErrorCode::InvalidRequest;
    } else if (error == ReviewErrorCode::NoError && !Os::network().isReachable()) {
        error = ReviewErrorCode::NetworkUnavailable;
    }
    // A network or service failure spends the ticket too, so a retry needs a new request.
    // InvalidRequest, even when armed by a script, leaves it unspent.
    if (ticket != nullptr && error != ReviewErrorCode::InvalidRequest)
        usedTickets_.insert(ticket->id);
    if (error != ReviewErrorCode::NoError) {
        callbacks_.Post([op, error] { op->Complete({error}); });
        return op;
    }
    // The dialog comes up on the next frame and closes after launchSeconds.
    callbacks_.Post([this] {
        dialogShowing_ = true;
        ++dialogsShown_;
        Log::Info("In-app review dialog shown");
    });
    callbacks_.After(settings_.launchSeconds, [this, op] {
        dialogShowing_ = false;
        Log::Info("In-app review dialog closed");
        op->Complete({ReviewErrorCode::NoError});
    });
    return op;
}

namespace Review {
namespace {
ServiceSlot<ReviewService, SimulatedReviewService>& Slot() {
    static ServiceSlot<ReviewService, SimulatedReviewService> slot;
    return slot;
}

bool ParseCode(const std::string& word, ReviewErrorCode& code) {
    // NoError is left out, so a script cannot name it as a failure. An unmatched word leaves code
    // untouched.
    for (auto c : {ReviewErrorCode::NetworkUnavailable, ReviewErrorCode::ServiceUnavailable,
                   ReviewErrorCode::InvalidRequest, ReviewErrorCode::InternalError}) {
        if (word == ReviewErrorName(c)) {
            code = c;
            return true;
        }
    }
    return false;
}
}  // namespace

ReviewService& service() {
    return Slot().get();
}

std::unique_ptr<ReviewService> Install(std::unique_ptr<ReviewService> incoming) {
    // Returns null when no service had been installed or created yet.
    return Slot().Install(std::move(incoming));
}

SimulatedReviewService* simulated() {
    return Slot().standIn();
}

void RegisterScriptCommands() {
    Slot().RegisterScript("review", [](SimulatedReviewService& stand,
                                       const std::vector<std::string>& words, std::string& error) {
        SimulatedReviewService* s = &stand;
        // The service name is already stripped: "sdk review fail-next launch InternalError"
        // arrives as three words, the command first.
        const std::string command = words.empty() ? std::string() : words[0];
        if (command == "fail-next") {
            if (!ScriptArgs::ExpectWords(words, 2, 3, "fail-next request|launch [CODE]", error)) {
                return false;
            }
            // Stands when the optional code is omitted. A bad code or target returns before
            // anything is armed.
            ReviewErrorCode code = ReviewErrorCode::ServiceUnavailable;
            if (words.size() == 3 && !ParseCode(words[2], code)) {
                error = "review: unknown error code '" + words[2] +
                        "' (known: NetworkUnavailable, ServiceUnavailable, InvalidRequest, "
                        "InternalError)";
                return false;
            }
            if (words[1] == "request") {
                s->FailNextRequest(code);
            } else if (words[1] == "launch") {
                s->FailNextLaunch(code);
            } else {
                error = "review: fail-next expects request or launch, got '" + words[1] + "'";
                return false;
            }
            return true;
        }
        if (command == "latency") {
            if (!ScriptArgs::ExpectWords(words, 3, 3, "latency request|launch SECONDS", error)) {
                return false;
            }
            double seconds = 0.0;
            if (!ScriptArgs::ReadSeconds(words[2], seconds, error)) return false;
            if (words[1] == "request") {
                // Flows read the setting when they are called, so this applies to later ones.
                s->settings().requestSeconds = seconds;
            } else if (words[1] == "launch") {
                s->settings().launchSeconds = seconds;
            } else {
                error = "review: latency expects request or launch, got '" + words[1] + "'";
                return false;
            }
            return true;
        }
        error = "review: unknown command '" + ScriptArgs::Join(words, 0) +
                "' (known: fail-next request|launch [CODE], latency request|launch SECONDS)";
        return false;
    });
}
}  // namespace Review

}  // namespace tug
