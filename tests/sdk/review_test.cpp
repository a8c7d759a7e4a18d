/*
 * These tests drive a simulated review service with frames of 0.1 s and read the outcome from the
 * operations it returns. A request yields a ticket and a launch spends it, and both progress only
 * as the frames object advances. The first test uses the fixture's own service. The second
 * installs another one, because the script commands reach the service through Review, and hands
 * the previous one back at the end.
 */
#include "sdk/review/review.h"

#include <gtest/gtest.h>

#include "engine/os/os.h"
#include "sdk/script/script_hooks.h"

namespace tug {
namespace {

class ReviewTest : public ::testing::Test {
  protected:
    ScopedTestOs os;
    ScopedTestDispatcher frames{0.1};
    SimulatedReviewService review;
};

TEST_F(ReviewTest, RequestThenLaunchTakeTheirTimeAndATicketServesOneLaunch) {
    auto request = review.RequestReviewFlow();
    // Four frames make 0.4 s, one short of the 0.5 s at which the request is ready.
    frames.Frames(4);
    EXPECT_FALSE(request->isDone());
    frames.Frame();  // 0.5 s
    ASSERT_TRUE(request->isDone());
    ASSERT_EQ(request->result().error, ReviewErrorCode::NoError);
    ASSERT_NE(request->result().ticket, nullptr);

    auto launch = review.LaunchReviewFlow(request->result().ticket);
    frames.Frame();
    EXPECT_TRUE(review.dialogShowing());
    // With the frame before it this makes 1.4 s, still pending; the next 0.2 s brings the launch
    // to 1.6 s and past its end.
    frames.Advance(1.3);
    EXPECT_FALSE(launch->isDone());
    frames.Advance(0.2);
    ASSERT_TRUE(launch->isDone());
    EXPECT_EQ(launch->result().error, ReviewErrorCode::NoError);
    EXPECT_FALSE(review.dialogShowing());
    EXPECT_EQ(review.dialogsShown(), 1);

    // A spent ticket and a null one are both refused within a frame, and neither raises the dialog
    // count.
    auto again = review.LaunchReviewFlow(request->result().ticket);
    auto none = review.LaunchReviewFlow(nullptr);
    frames.Frame();
    EXPECT_EQ(again->result().error, ReviewErrorCode::InvalidRequest);
    EXPECT_EQ(none->result().error, ReviewErrorCode::InvalidRequest);
    EXPECT_EQ(review.dialogsShown(), 1);
}

TEST_F(ReviewTest, ScriptedAndNetworkFailuresGiveTheirCodes) {
    auto previous = Review::Install(std::make_unique<SimulatedReviewService>());
    Review::RegisterScriptCommands();
    std::string error;
    ASSERT_TRUE(SdkScript::Run({"review", "fail-next", "request"}, error)) << error;
    // The armed failure is used up by the first request, so the second succeeds although both are
    // pending together.
    auto failed = Review::service().RequestReviewFlow();
    auto fine = Review::service().RequestReviewFlow();
    ASSERT_TRUE(SdkScript::Run({"review", "fail-next", "launch", "InternalError"}, error));
    // A rejected command leaves the armed launch failure in place, as the InternalError below
    // shows.
    EXPECT_FALSE(SdkScript::Run({"review", "fail-next", "launch", "Nope"}, error));
    EXPECT_FALSE(SdkScript::Run({"review", "fail-next", "dialog"}, error));
    frames.Advance(0.5);
    EXPECT_EQ(failed->result().error, ReviewErrorCode::ServiceUnavailable);
    EXPECT_EQ(failed->result().ticket, nullptr);
    ASSERT_EQ(fine->result().error, ReviewErrorCode::NoError);

    // Starting empty tells a callback that never ran from one that reported an error.
    std::optional<ReviewErrorCode> launched;
    Review::service()
        .LaunchReviewFlow(fine->result().ticket)
        ->OnCompleted([&](const ReviewLaunchResult& r) { launched = r.error; });
    frames.Frame();
    EXPECT_EQ(launched, ReviewErrorCode::InternalError);

    os.network().setReachability(NetworkReachability::NotReachable);
    auto offline = Review::service().RequestReviewFlow();
    frames.Advance(0.5);
    EXPECT_EQ(offline->result().error, ReviewErrorCode::NetworkUnavailable);
    Review::Install(std::move(previous));
}

}  // namespace
}  // namespace tug
