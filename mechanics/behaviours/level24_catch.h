#pragma once
// Level24Catch: a catch that must be held for 3 s. Each contact that begins starts a delayed
// call of 3 s (unscaled time) that raises OnDone, kept in countTween; a contact that ends kills
// the call kept last without completing it. A call started earlier and no longer kept runs on:
// two contacts beginning before either ends leave the first one's call to finish.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/tween/tween.h"

namespace tug {

class Level24Catch : public Component {
  public:
    static void Reflect(TypeBuilder<Level24Catch>& t);

    /// Seconds of contact that raise OnDone.
    static constexpr float kHoldSeconds = 3.0f;

    Event OnDone;
    /// The delayed call started last, or an empty handle.
    Tween countTween;

    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnCollisionExit2D(const Collision2D& collision) override;
};

}  // namespace tug
