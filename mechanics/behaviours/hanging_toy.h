#pragma once
// HangingToy: a box on a rope in the interface that a finger can swing. Dragging the box
// sideways turns box and rope about the rope's top; let go, it swings back and forth, slower
// and smaller, and comes to rest hanging straight down within a few seconds.
//
// The swing after a release is one tween (a damped oscillation worked out in closed form), so
// the toy is still whenever no tween of it runs.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_data.h"

namespace tug {

class HangingToy : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    static void Reflect(TypeBuilder<HangingToy>& t);

    /// The rope the box hangs from; it turns with the box about its top end.
    Ref<RectTransform> Rope;
    /// Played when the box is let go with a good swing (none: silent).
    std::shared_ptr<AudioClip> SwingSound;

    /// Angular frequency of the swing, radians per second (a period of about 1.5 s).
    static constexpr float kFrequency = 4.2f;
    /// How quickly the swing dies away, per second.
    static constexpr float kDamping = 0.9f;
    /// The widest the box may be pulled, radians.
    static constexpr float kMaxAngle = 1.1f;
    /// A swing smaller than this has ended, radians.
    static constexpr float kRestAngle = 0.003f;

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    /// The box's angle from hanging straight down, radians (positive: to the right).
    float angle() const { return angle_; }
    /// True while the box swings on its own after a release.
    bool swinging() const { return swing_.IsActive(); }
    /// Lets go with angle `angle` and angular speed `speed` (radians per second).
    void Release(float angle, float speed);

  protected:
    void Awake() override;
    void OnDisable() override;

  private:
    /// Places box and rope at `angle`.
    void Pose(float angle);
    /// Screen pixels per unit of the canvas layout.
    float PixelsPerUnit() const;

    Vector2 pivot_{};
    float boxLength_ = 0.0f;
    float ropeLength_ = 0.0f;
    float angle_ = 0.0f;
    float dragSpeed_ = 0.0f;
    float lastDragTime_ = 0.0f;
    bool ready_ = false;
    Tween swing_;
};

}  // namespace tug
