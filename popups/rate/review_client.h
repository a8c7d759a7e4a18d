#pragma once
// ReviewClient: the smallest entry to the store's in-app review, for a button binding: asks for
// a ticket and offers the review with it; when the ticket is refused it opens the store page
// ("market://details?id=" and the application identifier) instead.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/routine/routine.h"
#include "sdk/review/review.h"

namespace tug {

class ReviewClient : public Component {
  public:
    ReviewService* reviewManager = nullptr;
    std::shared_ptr<const ReviewTicket> reviewInfo;

    /// Starts one request-and-launch routine.
    void StartRequestReview();

    static void Reflect(TypeBuilder<ReviewClient>& t);

  private:
    Routine RequestReview();
};

}  // namespace tug
