#pragma once
// Stickable: the object something sticks to. It owns a joint (any kind) on its own object,
// authored disabled with its anchors set in the data; a Stick that touches it makes that joint
// hold the Stick's body, and a Stick reaching a "Detector" zone lets go again.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"

namespace tug {

class Joint2D;
class Rigidbody2D;

class Stickable : public Component {
  public:
    static void Reflect(TypeBuilder<Stickable>& t);

    /// Matched against Stick::ConnectedId; -1 by default.
    int Id = -1;
    /// Raised when something sticks to this object, before the joint takes hold.
    Event OnStick;
    /// The joint on the same object. Taken when the component is created unless the data names
    /// it: the first joint there that is not a TargetJoint2D (a draggable holder also carries
    /// the joint its drag pulls with), else the first joint.
    Ref<Joint2D> joint2D;

    /// Raises OnStick, makes the joint hold `rigid` and enables it; the anchors stay as
    /// authored. `point` is the first contact point (world units).
    void Stick(Rigidbody2D* rigid, Vector2 point);
    /// Disables the joint, then this component. A later Stick enables the joint again.
    void Destick();

  protected:
    void Awake() override;
};

}  // namespace tug
