#pragma once
// BasePopup: the base of every dialog. A popup is an object under the popup manager's popup
// root, built from a template whose first child is its visible content; it is shown above the
// dimming overlay with an optional show clip, hidden with an optional hide clip, and destroyed
// once hidden (the next T::Get() builds a fresh one).
//
//   popup->Show(true, true, [] { ... });   // closable by the overlay, click sound, on shown
//   popup->Hide([] { ... });               // runs after the popup has been destroyed
//
// States: created -> waiting (content hidden while the popup shown before it plays its hide
// clip; counts as shown) -> shown -> hiding (hide clip playing; not shown) -> destroyed. A popup
// waiting in the manager's queue is also deactivated. Waits are real time (they go on while the
// game's time scale is 0) and belong to the popup's object: they end when it is deactivated or
// destroyed.
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/routine/routine.h"

namespace tug::PopupSystem {

class PopupManager;

/// A parameterless completion callback; empty means none.
using Callback = std::function<void()>;

class BasePopup : public Component {
  public:
    // ---- fields, in declared order ----
    /// The Animator on the popup's own object, taken when it is created; may be absent.
    Ref<Animator> animator;
    /// Played to show the popup; its name is the animator state. May be empty.
    std::shared_ptr<AnimationClip> showAnimationClip;
    /// Played to hide the popup; same naming rule. May be empty.
    std::shared_ptr<AnimationClip> hideAnimationClip;
    /// A click on the overlay hides this popup. Set by every fresh show.
    bool canCloseWithOverlay = false;

    // ---- operations ----
    /// Shows the popup now: hides whatever is on the manager's stack first, waits (content
    /// hidden) for the longest of their hide clips to have had time to run, then animates in.
    /// A popup already shown replays its show clip instead and keeps its callbacks.
    void Show(bool closeWithOverlay, bool playClickSound, Callback onShowCompleted);
    /// Shows the popup above the popup shown, which stays alive under it with its content
    /// hidden and comes back when this one has hidden (a dialog opened from another, such as
    /// the settings from the pause). With no popup shown it is a plain Show.
    void ShowOver(bool closeWithOverlay, bool playClickSound, Callback onShowCompleted);
    /// The popup this one was shown over and returns to; null when none (or it is gone).
    BasePopup* PopupUnder() const { return under_.get(); }
    /// The phone's back button while this popup is on top: by default the click sound and a
    /// hide; a popup with a close or back button does what that button does.
    virtual void OnBackPressed();
    /// Hides the popup (hide clip, then destroyed). `onHideCompleted` replaces any stored one,
    /// also when the popup is not shown; it runs after the popup's object has been destroyed.
    /// The popup's object may be gone when this returns.
    virtual void Hide(Callback onHideCompleted = nullptr);
    /// Asks the manager for the turn: shown now when nothing is showing, else queued (and
    /// deactivated) until the popup showing has finished hiding. `onShowCompleted` runs at the
    /// show's completion, before any callback given to that show. A queued popup never closes
    /// by the overlay and always plays the click sound; the two flags are not used here.
    virtual void Queue(bool closeWithOverlay, Callback onShowCompleted, bool playClickSound);
    /// The overlay was clicked while `pop` was at the top of the stack: when that is this popup,
    /// plays the click sound and hides it.
    virtual void HandleCloseByOverlay(BasePopup* pop);

    bool IsShowed() const { return isShowed; }
    /// The position among the popup root's children the popup was last given.
    int SortOrder() const { return mSortOrder; }
    /// Moves the popup to `newSortOrder` among the popup root's children (a position past the
    /// last child places it last) and keeps it; -1 changes nothing.
    void ChangeSortOrder(int newSortOrder);

    /// Seconds of the hide clip: 0 without an animator, without a hide clip, or when the
    /// animator's controller does not hold that clip.
    float HideClipLength() const;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<BasePopup>& t);

  protected:
    bool isShowed = false;
    int mSortOrder = 0;
    Ref<Transform> mTransform;
    /// The manager whose popupStacks this popup works on (taken when created).
    Ref<PopupManager> refStacks;
    Callback hideCompletedCallback;
    Callback showCompletedCallback;
    Callback queueCompleteCallback;

  private:
    std::vector<Ref<BasePopup>>* Stack() const;
    /// Activates the content and plays the show clip (or lets the overlay's fade-in finish the
    /// show).
    void AnimateIn();
    void OnShowFinish();
    /// The end of a hide: off the stack, close event, destroyed, callback, overlay re-placed.
    /// The popup's object is gone when this returns (when it was active).
    void DestroyPopup();
    void SubscribeOverlay();
    /// Unsubscribes this popup's overlay handler from the live manager, if any.
    void UnsubscribeOverlay();
    /// Waits `seconds` of real time, then runs `step` on this popup.
    Routine AfterRealtime(float seconds, void (BasePopup::*step)());
    void SetContentActive(bool active);

    Ref<BasePopup> under_;
};

/// Plays the game's button click (the sound manager's click: vibration, then the sound).
void PlayClickSound();

}  // namespace tug::PopupSystem
