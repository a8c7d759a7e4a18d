/*
 * Shows a rating panel once a stored call counter reaches a configured value, and sends the player
 * on to a store review or a feedback box. ShowPopup slides the card in, OnStarClick picks the
 * route by the star clicked, and HidePopup slides the card out and disables the canvas. Start
 * requests a review ticket ahead of time; LaunchReview uses it, or asks again and falls back to
 * the store page. Showing and hiding share sequence1, so each kills the other's animation before
 * building its own.
 */
#include "popups/rate/rate_manager.h"

#include "engine/input/input_system.h"
#include "engine/render/affine2.h"
#include "engine/storage/preference_store.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "monetisation/ads_manager.h"
#include "monetisation/remote_config_control.h"
#include "popups/rate/store_listing.h"

namespace tug::Vesk::Rate {

TUG_COMPONENT(RateManager, Component)

void RateManager::Reflect(TypeBuilder<RateManager>& t) {
    t.field("starsOn", &RateManager::starsOn)
        .field("starRow", &RateManager::starRow)
        .field("feedbackObj", &RateManager::feedbackObj)
        .field("titleObject", &RateManager::titleObject)
        .field("container", &RateManager::container)
        .field("topPoint", &RateManager::topPoint)
        .field("canvas", &RateManager::canvas)
        .field("canvasGroup", &RateManager::canvasGroup)
        .field("btnBackdrop", &RateManager::btnBackdrop)
        .field("objSubmitGray", &RateManager::objSubmitGray)
        .field("objSubmitGreen", &RateManager::objSubmitGreen)
        .field("effectTime", &RateManager::effectTime)
        .field("panelHeight", &RateManager::panelHeight)
        .method("ShowPopup", &RateManager::ShowPopup)
        .method("HidePopup", &RateManager::HidePopup)
        .method("OnStarClick", &RateManager::OnStarClick)
        .method("RateAndReview", &RateManager::RateAndReview);
}

namespace {

// An unassigned or destroyed object is skipped, so the panel works with parts of its layout left
// out.
void SetActive(const Ref<GameObject>& object, bool value) {
    if (GameObject* live = object.get()) live->SetActive(value);
}

}  // namespace

namespace {
/// The name of this panel's press filter (one panel per gameplay scene).
std::string RatePanelFilterName(const Component& panel) {
    // The instance id lets OnDestroy remove exactly the filter Start installed, and not that of
    // another scene's panel.
    return "rating panel " + std::to_string(panel.instanceId());
}
}  // namespace

void RateManager::Start() {
    // The handle is kept so that LaunchReview can stop this request if it is still running.
    pendingReview_ = StartCoroutine(InitReview(false));
    // The panel opens over a level's start screen: while it is up, a press on its card (a star,
    // Submit, the feedback box) must not also reach the level under it. A press beside the card
    // sends the panel away and goes on to the level, as it always has.
    if (InputSystem* input = InputSystem::Current()) {
        // The input system can hold the filter longer than the panel lives, hence the Ref and its
        // test.
        Ref<RateManager> self(this);
        input->SetPressFilter(RatePanelFilterName(*this), [self](Vector2 position) {
            return self && self->IsShown() && self->CardHolds(position);
        });
    }
}

void RateManager::OnDestroy() {
    // An empty function takes the place of the filter set in Start.
    if (InputSystem* input = InputSystem::Current())
        input->SetPressFilter(RatePanelFilterName(*this), {});
    sequence1.Kill();
    sequence2.Kill();
}

// HidePopup disables the canvas only when its slide has finished, so the panel still counts as
// shown, and its card still holds presses, on the way out.
bool RateManager::IsShown() const {
    const Canvas* c = canvas.get();
    return c != nullptr && c->enabled();
}

// Brings the press into the card's own coordinates, where its rect is defined, so the test follows
// the card as it slides or scales. With the card's origin at screen (400, 300) and a scale of 0.5,
// a press at (450, 300) becomes (100, 0). Without a card or a transform the press is not held.
bool RateManager::CardHolds(Vector2 position) const {
    const RectTransform* card = container.get();
    Affine2 toScreen;
    if (card == nullptr || !UISystem::LocalToScreen(*card, toScreen)) return false;
    return card->rect().Contains(toScreen.Inverse().Apply(position));
}

ReviewService& RateManager::Client() {
    if (_reviewManager == nullptr) _reviewManager = &Review::service();
    return *_reviewManager;
}

void RateManager::SetAlpha(float alpha) {
    if (CanvasGroup* group = canvasGroup.get()) group->alpha = alpha;
}

// The counter starts at 1 and rises on each call that gets past the country switch, shown or not.
// With level_show_rate 3, the first two calls only count (1 to 2, 2 to 3); the third finds 3,
// shows the panel and stores 4. As the test is for equality, later calls do not show it again
// unless the configured value changes to match. Without a configuration the value is 1, so the
// very first call shows it.
void RateManager::ShowPopup(bool reShow) {
    const RemoteConfigControl* config = RemoteConfigControl::instance;
    if (config != nullptr && config->show_rate_off_country) return;
    const int levelShowRate = config != nullptr ? config->level_show_rate : 1;
    const int done = PlayerPrefs::GetInt(kDoneRateKey, 1);
    if (done == levelShowRate) {
        if (AdsManager* ads = AdsManager::instance) {
            ads->SetDone();
            ads->HideMRECs();
        }
        // Remembered for HidePopup, which brings the ads back only if the caller asked for it.
        reShowMrec = reShow;
        SetActive(objSubmitGray, true);
        SetActive(objSubmitGreen, false);
        for (const Ref<GameObject>& star : starsOn) SetActive(star, false);
        // Lets ShowFeedback run again for this showing.
        showFB = false;
        if (Canvas* c = canvas.get()) c->setEnabled(true);
        // Starts one panel height below its resting place: with panelHeight 800, y runs from -800
        // to 0.
        if (RectTransform* panel = container.get()) panel->anchoredPosition = {0.0f, -panelHeight};

        // A hide still in progress must be stopped, or its completion would disable the canvas
        // just enabled.
        sequence1.Kill();
        Ref<RateManager> self(this);
        Ref<RectTransform> panel = container;
        sequence1 = DOTween::Sequence();
        sequence1.Append(DOVirtual::Float(0.0f, 1.0f, effectTime, [self](float a) {
            if (self) self->SetAlpha(a);
        }));
        if (panel) {
            sequence1.Join(DOTween::To([panel] { return panel ? panel->anchoredPosition.y : 0.0f; },
                                       [panel](float y) {
                                           if (panel) panel->anchoredPosition.y = y;
                                       },
                                       0.0f, effectTime)
                               .SetEase(Ease::Linear));
        }
        // The backdrop gets its listener only after the slide-in, so a click on it cannot close a
        // panel that is still opening.
        sequence1.OnComplete([self] {
            if (!self || !self->btnBackdrop) return;
            self->btnBackdrop->onClick.AddListener([self] {
                if (self) self->HidePopup();
            });
        });
        sequence1.SetLink(gameObject());
    }
    PlayerPrefs::SetInt(kDoneRateKey, done + 1);
}

void RateManager::HidePopup() {
    // Each showing adds a listener, so it is removed here; otherwise they would pile up, and a
    // second click during the slide-out would start the hide again.
    if (Button* backdrop = btnBackdrop.get()) backdrop->onClick.RemoveAllListeners();
    sequence1.Kill();
    Ref<RateManager> self(this);
    Ref<RectTransform> panel = container;
    sequence1 = DOTween::Sequence();
    if (panel) {
        // Starts from the card's current y, so a panel closed while still opening slides down from
        // where it is.
        sequence1.Append(DOTween::To([panel] { return panel ? panel->anchoredPosition.y : 0.0f; },
                                     [panel](float y) {
                                         if (panel) panel->anchoredPosition.y = y;
                                     },
                                     -panelHeight, effectTime)
                             .SetEase(Ease::Linear));
    }
    sequence1.Join(DOVirtual::Float(1.0f, 0.0f, effectTime, [self](float a) {
        if (self) self->SetAlpha(a);
    }));
    // The canvas stays enabled until the slide has ended, or the animation would not be seen.
    // Clearing reShowMrec makes each request good for one hide.
    sequence1.OnComplete([self] {
        if (!self) return;
        if (Canvas* c = self->canvas.get()) c->setEnabled(false);
        if (self->reShowMrec) {
            if (AdsManager* ads = AdsManager::instance) ads->ShowMRECsHandle();
            self->reShowMrec = false;
        }
    });
    sequence1.SetLink(gameObject());
}

// `value` counts from 0: 3 lights four stars (indexes 0 to 3) and asks for feedback, while 4
// lights five and goes to the review.
void RateManager::OnStarClick(int value) {
    SetActive(objSubmitGray, false);
    SetActive(objSubmitGreen, true);
    for (std::size_t i = 0; i < starsOn.size(); ++i) {
        SetActive(starsOn[i], static_cast<int>(i) <= value);
    }
    if (value > 3) {
        RateAndReview();
    } else {
        ShowFeedback();
    }
}

void RateManager::ShowFeedback() {
    // The layout changes once per showing; a further low rating only relights the stars.
    if (showFB) return;
    showFB = true;
    if (GameObject* feedback = feedbackObj.get()) {
        // Authored hidden, so that nothing of it shows before it has grown.
        feedback->SetActive(true);
        feedback->transform()->setLocalScale({0.0f, 0.0f, 0.0f});
    }
    SetActive(titleObject, false);
    sequence2.Kill();
    sequence2 = DOTween::Sequence();
    Ref<RectTransform> row = starRow;
    Ref<Transform> top = topPoint;
    if (row && top) {
        // The destination is read once, here, so moving topPoint during the animation has no
        // effect on it.
        sequence2.Append(DOTween::To([row] { return row ? row->position() : Vector3{}; },
                                     [row](Vector3 p) {
                                         if (row) row->setPosition(p);
                                     },
                                     top->position(), effectTime)
                             .SetEase(Ease::Linear));
    }
    if (GameObject* feedback = feedbackObj.get()) {
        Ref<Transform> t = feedback->transform();
        // Joined, so the box grows while the star row moves up.
        sequence2.Join(DOTween::To([t] { return t ? t->localScale() : Vector3{}; },
                                   [t](Vector3 s) {
                                       if (t) t->setLocalScale(s);
                                   },
                                   Vector3{1.0f, 1.0f, 1.0f}, effectTime)
                           .SetEase(Ease::Linear));
    }
    sequence2.SetLink(gameObject());
}

void RateManager::RateAndReview() {
    // The coroutine outlives the panel's closing, since HidePopup disables the canvas and does not
    // deactivate this object.
    StartCoroutine(LaunchReview());
    HidePopup();
}

// Fetches the ticket, checking once a frame. `force` tells what a failure does: the early request
// from Start fails silently, as the player has asked for nothing yet, while a forced one opens the
// store page.
Routine RateManager::InitReview(bool force) {
    auto request = Client().RequestReviewFlow();
    while (!request->isDone()) co_await NextFrame{};
    const ReviewRequestResult& result = request->result();
    if (result.error != ReviewErrorCode::NoError) {
        if (force) StoreListing::Open();
        co_return;
    }
    _playReviewInfo = result.ticket;
}

Routine RateManager::LaunchReview() {
    // No ticket means the request from Start failed or has not finished. It is stopped first, so
    // that it cannot store a ticket of its own while the forced request runs.
    if (!_playReviewInfo) {
        StopCoroutine(pendingReview_);
        co_await InitReview(true);
        // The forced request failed: the store page is already open; offering the review
        // without a ticket would only fail and open it a second time.
        if (!_playReviewInfo) co_return;
    }
    auto launch = Client().LaunchReviewFlow(_playReviewInfo);
    while (!launch->isDone()) co_await NextFrame{};
    // A ticket serves one launch, whatever the outcome; the next launch requests a new one.
    _playReviewInfo = nullptr;
    if (launch->result().error != ReviewErrorCode::NoError) StoreListing::Open();
}

}  // namespace tug::Vesk::Rate
