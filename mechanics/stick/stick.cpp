/*
 * Hands this object's body to a Stickable it touches and takes it back at a release zone. The
 * Stickable reference is the whole state: OnCollisionEnter2D fills it and calls Stick on the
 * partner, whose joint does the holding; OnTriggerEnter2D calls Destick and empties it.
 */
#include "mechanics/stick/stick.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "mechanics/stick/stickable.h"

namespace tug {

TUG_COMPONENT(Stick, Component)

void Stick::Reflect(TypeBuilder<Stick>& t) {
    t.field("ConnectedId", &Stick::ConnectedId);
}

void Stick::Awake() {
    rigidbody2d = GetComponent<Rigidbody2D>();
    if (!rigidbody2d) {
        Log::Warning("Stick on '" + name() +
                     "' has no Rigidbody2D; what it sticks to holds nothing");
    }
}

void Stick::OnCollisionEnter2D(const Collision2D& collision) {
    if (Stickable) return;  // one partner at a time
    if (collision.gameObject == nullptr) return;
    // The member Stickable hides the type of the same name, so the type has to be written with
    // `class`.
    class Stickable* other = collision.gameObject->GetComponent<class Stickable>();
    if (other == nullptr) return;
    // With ConnectedId 3, a partner with Id 3 is accepted and one with Id 4 is ignored.
    if (ConnectedId != kAnyId && ConnectedId != other->Id) return;
    // Recorded before Stick is called, so the partner is already set when OnStick is raised.
    Stickable = other;
    const Vector2 point = collision.contactCount > 0 ? collision.GetContact(0).point
                                                     : collision.transform->position().xy();
    other->Stick(rigidbody2d.get(), point);
}

void Stick::OnTriggerEnter2D(Collider2D* other) {
    class Stickable* held = Stickable.get();
    if (held == nullptr || other == nullptr || !other->CompareTag(kReleaseTag)) return;
    held->Destick();
    Stickable.reset();
}

}  // namespace tug
