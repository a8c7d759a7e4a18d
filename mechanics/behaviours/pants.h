#pragma once
// Pants: a zip that must be pulled and held until it closes. A press on its collider (while it
// may be held) plays the zip sound, plays "buckle" forwards on track 0 and raises OnDone. Lifting
// the finger before the animation ends stops the sound, plays FailSound and plays "buckle"
// backwards from where it is (the forward entry, replaced, never completes); 0.2 s later it may be
// pressed again. When the forward play ends with the finger still down, the zip freezes closed, its
// collider goes off, the phone vibrates for 20 ms and the level is won. After that nothing reopens
// it.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/skeleton/skeleton_animation.h"

namespace tug {

class Pants : public Component {
  public:
    static void Reflect(TypeBuilder<Pants>& t);

    /// The animation the zip plays, forwards to close and backwards to open.
    static constexpr const char* kBuckle = "buckle";
    /// Seconds after a release before the zip may be pressed again.
    static constexpr float kRehold = 0.2f;
    /// Vibration when the zip closes, milliseconds.
    static constexpr long kVibrationMs = 20;

    std::shared_ptr<AudioClip> ZipSound;
    /// Played when the zip slips back open (none: silent).
    std::shared_ptr<AudioClip> FailSound;
    /// The skeleton on the same object, taken when created.
    Ref<SkeletonAnimation> skeletonAnimation;
    /// Raised by each accepted press.
    Event OnDone;
    /// A press is accepted.
    bool canHold = true;

    void Awake() override;
    void OnMouseDown() override { Animate(); }
    void OnMouseUp() override { Backward(); }

    /// The press: starts closing the zip.
    void Animate();
    /// The release: runs the zip back open unless it has closed.
    void Backward();
    /// Accepts presses again (called by name 0.2 s after a release).
    void Enable();

  private:
    /// The forward play reached its end.
    void Closed();

    bool closed_ = false;
};

}  // namespace tug
