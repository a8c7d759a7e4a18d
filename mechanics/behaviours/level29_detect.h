#pragma once
// Level29Detect: an object reaches the detector and the water runs. Each collider tagged
// "Detector" that enters the trigger zone runs its own chain:
//
//   0.5 s    the collider's object starts to shrink, to nothing over 1 s
//   1.5 s    shrunk: the water sound, the object off, the guide line off, the first stream
//            poured, `transform2` (the plug) shown
//   3.5 s    the plug starts to shrink over 2 s and the second stream pours
//   5.5 s    plug gone: OnDone
//
// The second stream's delayed call runs on unscaled time. A collider whose chain is running
// starts no second one (its shapes are remade while it shrinks, which the physics reports as new
// entries).
#include <vector>

#include "audio/play_sound.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "mechanics/water/water_spawner.h"

namespace tug {

class Level29Detect : public Component {
  public:
    static void Reflect(TypeBuilder<Level29Detect>& t);

    static constexpr float kShrinkDelay = 0.5f;
    static constexpr float kShrinkDuration = 1.0f;
    static constexpr float kSecondStreamDelay = 2.0f;
    static constexpr float kPlugShrinkDuration = 2.0f;

    Ref<PlaySound> WaterSound;
    /// Raised when the plug has shrunk away.
    Event OnDone;
    /// The plug shown while the first stream runs.
    Ref<Transform> transform2;
    Ref<WaterSpawner> waterSpawner;
    Ref<WaterSpawner> waterSpawner2;

    void OnTriggerEnter2D(Collider2D* other) override;

  private:
    bool Running(const Collider2D* collider) const;
    /// Step 2 of the chain, once the collider's object has shrunk.
    void Reached(Transform* arrived);
    /// Step 3: the plug goes and the second stream pours.
    void Drain();

    /// Colliders whose chain has started.
    std::vector<Ref<Collider2D>> arrived_;
};

}  // namespace tug
