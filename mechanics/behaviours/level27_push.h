#pragma once
// Level27Push: Active() waits 1 s, then moves this object's local position onto the local
// position of `rectTransform` over 0.5 s and raises OnDone when it arrives.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace tug {

class Level27Push : public Component {
  public:
    static void Reflect(TypeBuilder<Level27Push>& t);

    static constexpr float kPushDelay = 1.0f;
    static constexpr float kPushDuration = 0.5f;

    /// Its local position is the destination.
    Ref<Transform> rectTransform;
    /// Raised when the move ends.
    Event OnDone;

    /// Starts the push (bound to an editor event).
    void Active();
};

}  // namespace tug
