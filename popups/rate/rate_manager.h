#pragma once
// RateManager: the rating panel. ShowPopup slides a five-star panel up over the game when the
// stored counter "done_rate" has reached the configured level_show_rate (once; the counter moves
// on with every call that passes the country switch). Five stars go to the store's in-app review
// (falling back to the store page) and slide the panel away; fewer stars bring up the feedback
// panel, once per showing. The backdrop closes the panel once it is fully shown.
//
//   rateManager->ShowPopup(false);   // at every normal level start past level 1
//
// The panel's object stays active; it counts as shown while its canvas is enabled. When it
// becomes active it asks the review service for a ticket; a launch consumes the ticket.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "sdk/review/review.h"

namespace tug::Vesk::Rate {

class RateManager : public Component {
  public:
    /// Preference key: one more than the ShowPopup calls that passed the country switch.
    static constexpr const char* kDoneRateKey = "done_rate";

    // ---- fields, in declared order ----
    /// The lit picture of each star, star 1 first.
    std::vector<Ref<GameObject>> starsOn;
    Ref<RectTransform> starRow;
    Ref<GameObject> feedbackObj;
    Ref<GameObject> titleObject;
    /// The sliding panel.
    Ref<RectTransform> container;
    /// Where the star row moves when the feedback panel comes up.
    Ref<Transform> topPoint;
    /// Disabled while the panel is not shown.
    Ref<Canvas> canvas;
    Ref<CanvasGroup> canvasGroup;
    /// The dimmed backdrop; closes the panel once it is fully shown.
    Ref<Button> btnBackdrop;
    Ref<GameObject> objSubmitGray;
    Ref<GameObject> objSubmitGreen;
    /// Seconds of every panel animation.
    float effectTime = 0.2f;
    /// The show or hide animation.
    Sequence sequence1;
    /// The feedback animation.
    Sequence sequence2;
    /// The feedback panel has been shown since the last ShowPopup.
    bool showFB = false;
    /// How far below its resting place the panel slides in from.
    float panelHeight = 852.0f;
    /// Show the medium-rectangle ad again once the panel has closed.
    bool reShowMrec = false;
    /// The review service, taken on first use.
    ReviewService* _reviewManager = nullptr;
    /// The ticket of the last successful review request; a launch consumes it.
    std::shared_ptr<const ReviewTicket> _playReviewInfo;

    /// Shows the panel when this is the configured moment (see the top of this file).
    void ShowPopup(bool reShowMrec);
    /// Slides the panel away; at the end the canvas is disabled.
    void HidePopup();
    /// Star `value` (0..4) was pressed.
    void OnStarClick(int value);
    /// Launches the in-app review and hides the panel at once.
    void RateAndReview();
    /// The review flow: a new ticket first when there is none (a failure there opens the store
    /// page and ends it), then the launch; a failed launch opens the store page.
    Routine LaunchReview();
    /// Asks for a review ticket; on failure opens the store page when `force`.
    Routine InitReview(bool force);

    /// The panel is shown (its canvas enabled).
    bool IsShown() const;
    /// Whether `position` (screen pixels, y up) lies on the panel's card.
    bool CardHolds(Vector2 position) const;

    void Start() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<RateManager>& t);

  private:
    void ShowFeedback();
    void SetAlpha(float alpha);
    ReviewService& Client();

    RoutineHandle pendingReview_;
};

}  // namespace tug::Vesk::Rate
