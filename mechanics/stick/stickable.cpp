/*
 * Lends one joint to whichever body is passed in: Awake settles which joint, Stick connects the
 * body and switches the joint on, and Destick switches it off.
 */
#include "mechanics/stick/stickable.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"

namespace tug {

TUG_COMPONENT(Stickable, Component)

void Stickable::Reflect(TypeBuilder<Stickable>& t) {
    t.field("Id", &Stickable::Id)
        .field("OnStick", &Stickable::OnStick)
        .field("joint2D", &Stickable::joint2D)
        .method("Destick", &Stickable::Destick);
}

void Stickable::Awake() {
    if (!joint2D) {
        for (Joint2D* joint : gameObject()->GetComponents<Joint2D>()) {
            if (dynamic_cast<TargetJoint2D*>(joint) == nullptr) {
                joint2D = joint;
                break;
            }
        }
    }
    // Still empty here when the object has nothing but target joints, or no joint at all.
    if (!joint2D) joint2D = GetComponent<Joint2D>();
    if (!joint2D) {
        Log::Warning("Stickable on '" + name() +
                     "' has no joint on its object; nothing can stick to it");
    }
}

void Stickable::Stick(Rigidbody2D* rigid, Vector2 /*point*/) {
    // Raised even when there is no joint to take hold.
    OnStick.Invoke();
    Joint2D* joint = joint2D.get();
    if (joint == nullptr) return;
    // The body is connected before the joint is enabled, so the joint does not start out on its
    // previous body.
    joint->setConnectedBody(rigid);
    joint->setEnabled(true);
}

void Stickable::Destick() {
    if (Joint2D* joint = joint2D.get()) joint->setEnabled(false);
    setEnabled(false);
}

}  // namespace tug
