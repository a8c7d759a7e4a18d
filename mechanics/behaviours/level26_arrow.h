#pragma once
// Level26Arrow: pulled back and released. When the touch that pressed the arrow lifts with its
// `detect` point at or below the green line, the spring that holds it to the bow is switched
// off, the arrow is shot up with an impulse of (0, 50) and OnDone is raised; released above the
// line nothing happens and the spring pulls it back, ready for another try. Once shot, `neo`
// leaves the arrow for the arrow's grandparent (keeping its world position) as soon as it is at
// world y -1.47 or higher.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"

namespace tug {

class Level26Arrow : public Component {
  public:
    static void Reflect(TypeBuilder<Level26Arrow>& t);

    /// Impulse of a shot, N s.
    static constexpr Vector2 kShotImpulse{0.0f, 50.0f};
    /// World height from which `neo` leaves the flying arrow.
    static constexpr float kNeoReleaseY = -1.47f;

    /// The line the arrow must be drawn back past.
    Ref<Transform> greenLine;
    /// The arrow's point compared with the green line.
    Ref<Transform> detect;
    /// Rides on the arrow until the shot carries it high enough.
    Ref<Transform> neo;
    /// Taken when created, from the same object.
    Ref<SpringJoint2D> springJoint;
    Ref<Rigidbody2D> rigid;
    /// Raised by a shot.
    Event OnDone;

    void Awake() override;
    void Update() override;
    void OnMouseUp() override;
};

}  // namespace tug
