/*
 * A coroutine asks the review service for a ticket, polling once a frame until the answer is in,
 * then launches the review with that ticket, or opens the store page when the answer carries an
 * error.
 */
#include "popups/rate/review_client.h"

#include "engine/os/os.h"

namespace tug {

TUG_COMPONENT(ReviewClient, Component)

void ReviewClient::Reflect(TypeBuilder<ReviewClient>& t) {
    t.method("StartRequestReview", &ReviewClient::StartRequestReview);
}

void ReviewClient::StartRequestReview() {
    StartCoroutine(RequestReview());
}

Routine ReviewClient::RequestReview() {
    reviewManager = &Review::service();
    auto request = reviewManager->RequestReviewFlow();
    while (!request->isDone()) co_await NextFrame{};
    if (request->result().error != ReviewErrorCode::NoError) {
        Os::urls().OpenURL("market://details?id=" + Os::appInfo().identifier());
        co_return;
    }
    // Reached only without an error, so the ticket comes from a successful request.
    reviewInfo = request->result().ticket;
    auto launch = reviewManager->LaunchReviewFlow(reviewInfo);
    while (!launch->isDone()) co_await NextFrame{};
}

}  // namespace tug
