#pragma once
// The store's in-app review service, and its stand-in.
//
//   auto request = Review::service().RequestReviewFlow();
//   co_await WaitUntil([&] { return request->isDone(); });
//   if (request->result().error != ReviewErrorCode::NoError) { open the store page; co_return; }
//   auto launch = Review::service().LaunchReviewFlow(request->result().ticket);
//
// A ticket serves one launch. As with the real service, a launch that succeeds says nothing
// about whether the player rated: it only means the review dialog was offered and closed.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "sdk/dispatcher/service_operation.h"
#include "sdk/dispatcher/sdk_random.h"
#include "sdk/dispatcher/service_callbacks.h"

namespace tug {

enum class ReviewErrorCode {
    NoError = 0,
    /// The device has no network.
    NetworkUnavailable,
    /// The store's review service could not be reached or refused.
    ServiceUnavailable,
    /// A launch without a ticket, or with one already used.
    InvalidRequest,
    InternalError,
};
/// "NoError", "NetworkUnavailable", ...
const char* ReviewErrorName(ReviewErrorCode code);

/// What a successful request hands out; pass it to LaunchReviewFlow.
struct ReviewTicket {
    std::uint64_t id = 0;
};

struct ReviewRequestResult {
    ReviewErrorCode error = ReviewErrorCode::NoError;
    /// Set when there is no error.
    std::shared_ptr<const ReviewTicket> ticket;
};

struct ReviewLaunchResult {
    ReviewErrorCode error = ReviewErrorCode::NoError;
};

class ReviewService {
  public:
    virtual ~ReviewService() = default;
    /// Asks for a review ticket; completes on a later frame.
    virtual std::shared_ptr<ServiceOperation<ReviewRequestResult>> RequestReviewFlow() = 0;
    /// Offers the review dialog with `ticket`; completes on a later frame, when it has closed.
    virtual std::shared_ptr<ServiceOperation<ReviewLaunchResult>> LaunchReviewFlow(
        std::shared_ptr<const ReviewTicket> ticket) = 0;
};

class SimulatedReviewService final : public ReviewService {
  public:
    struct Settings {
        /// Seconds a ticket request takes.
        double requestSeconds = 0.5;
        /// Seconds the review dialog is up.
        double launchSeconds = 1.5;
    };

    SimulatedReviewService() : SimulatedReviewService(Settings{}) {}
    explicit SimulatedReviewService(Settings settings);

    std::shared_ptr<ServiceOperation<ReviewRequestResult>> RequestReviewFlow() override;
    std::shared_ptr<ServiceOperation<ReviewLaunchResult>> LaunchReviewFlow(
        std::shared_ptr<const ReviewTicket> ticket) override;

    // ---- simulation ----
    /// The next request (or launch) fails with `code`.
    void FailNextRequest(ReviewErrorCode code = ReviewErrorCode::ServiceUnavailable) {
        failRequest_ = code;
    }
    void FailNextLaunch(ReviewErrorCode code = ReviewErrorCode::ServiceUnavailable) {
        failLaunch_ = code;
    }
    Settings& settings() { return settings_; }
    int requests() const { return requests_; }
    int launches() const { return launches_; }
    /// Times the review dialog was actually shown.
    int dialogsShown() const { return dialogsShown_; }
    bool dialogShowing() const { return dialogShowing_; }

  private:
    Settings settings_;
    ServiceCallbacks callbacks_;
    ReviewErrorCode failRequest_ = ReviewErrorCode::NoError;
    ReviewErrorCode failLaunch_ = ReviewErrorCode::NoError;
    std::uint64_t nextTicket_ = 1;
    std::set<std::uint64_t> usedTickets_;
    int requests_ = 0;
    int launches_ = 0;
    int dialogsShown_ = 0;
    bool dialogShowing_ = false;
};

namespace Review {
/// The installed service; the stand-in unless another was installed.
ReviewService& service();
std::unique_ptr<ReviewService> Install(std::unique_ptr<ReviewService> service);
SimulatedReviewService* simulated();
/// Registers the script service "review" (see docs/services.md).
void RegisterScriptCommands();
}  // namespace Review

}  // namespace tug
