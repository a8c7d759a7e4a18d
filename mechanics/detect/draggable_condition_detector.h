#pragma once
// DraggableConditionDetector: a goal zone. It sits on an object with a trigger collider and counts
// the dragged objects (colliders tagged "Draggable") that arrive in it, or the Counting() calls
// other components of the level make to it. When the count reaches 0 the level is won:
//
//   0 s      vibration, touches blocked, completion picture and sound, OnDone
//   2.5 s    under full white: OnTranslateDone, guide line off, the level's end state, the
//            completion recorded, the completion screen, music silent
//   2.6 s    the white fades out over 0.5 s
//
// Through Counting() the same sequence starts `Delay` seconds (unscaled) after the last call.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/physics/collider2d.h"

namespace tug {

class DraggableConditionDetector : public Component {
  public:
    /// Length of the vibration at each counted arrival or call, milliseconds.
    static constexpr long kVibrationMs = 20;
    /// The white-screen transition of a win: 1 s long after a 2 s delay (full white at 2.5 s).
    static constexpr float kWhiteDuration = 1.0f;
    static constexpr float kWhiteDelay = 2.0f;

    // ---- set in the level template ----
    /// Arrivals (or Counting calls) still needed; the level is won when it reaches 0.
    int Count = 0;
    /// When nonzero: the remaining count at which the in-game continue button is shown.
    int ContinueCount = 0;
    /// Seconds (unscaled) between the last Counting call and the success sequence.
    float Delay = 0.0f;
    /// A collider already counted may be counted again on a later entry.
    bool TriggerSameCondition = false;
    /// Raised for each counted arrival, before anything else.
    Event OnTrigger;
    /// Raised when the success sequence starts.
    Event OnDone;
    /// Raised at full white, before the level is closed.
    Event OnTranslateDone;

    /// Every collider counted so far, in arrival order (repeats when TriggerSameCondition is
    /// set); never cleared.
    std::vector<Ref<Collider2D>> collider2ds;

    void OnTriggerEnter2D(Collider2D* other) override;
    /// One more step toward the goal, for other components of the level to call.
    void Counting();

    static void Reflect(TypeBuilder<DraggableConditionDetector>& t);

  private:
    bool AlreadyCounted(const Collider2D* collider) const;
    /// Blocks touches, shows the completion picture, raises OnDone and starts the white screen
    /// under which the level closes. `fromTrigger`: the trigger path (raises OnTranslateDone and
    /// switches the guide line off at full white; the Counting path has switched it off already).
    void StartSuccess(bool fromTrigger);
};

}  // namespace tug
