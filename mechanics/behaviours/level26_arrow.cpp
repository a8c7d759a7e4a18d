/*
 * Uses the enabled state of the spring to tell a waiting arrow from a shot one. OnMouseUp acts
 * only while the spring is on and switches it off with the shot, so a second release does nothing;
 * Update acts only once it is off, and then moves the rider.
 */
#include "mechanics/behaviours/level26_arrow.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"

namespace tug {

TUG_COMPONENT(Level26Arrow, Component)

void Level26Arrow::Reflect(TypeBuilder<Level26Arrow>& t) {
    t.field("greenLine", &Level26Arrow::greenLine)
        .field("detect", &Level26Arrow::detect)
        .field("neo", &Level26Arrow::neo)
        .field("OnDone", &Level26Arrow::OnDone);
}

void Level26Arrow::Awake() {
    springJoint = GetComponent<SpringJoint2D>();
    rigid = GetComponent<Rigidbody2D>();
    if (!springJoint || !rigid) {
        Log::Warning("Level26Arrow on '" + name() +
                     "' needs a SpringJoint2D and a Rigidbody2D on its object; it cannot shoot");
    }
}

void Level26Arrow::OnMouseUp() {
    Transform* point = detect.get();
    Transform* line = greenLine.get();
    SpringJoint2D* spring = springJoint.get();
    if (point == nullptr || line == nullptr || spring == nullptr || !spring->enabled()) return;
    // Equal heights still shoot: with the line at y -3, a point at -3.2 or -3 fires and one at
    // -2.9 does not.
    if (point->position().y > line->position().y) return;
    // Left on, the spring would pull against the impulse.
    spring->setEnabled(false);
    if (Rigidbody2D* body = rigid.get()) body->AddForce(kShotImpulse, ForceMode2D::Impulse);
    OnDone.Invoke();
}

void Level26Arrow::Update() {
    SpringJoint2D* spring = springJoint.get();
    Transform* rider = neo.get();
    if (spring == nullptr || spring->enabled() || rider == nullptr) return;
    if (rider->position().y < kNeoReleaseY) return;
    Transform* parent = transform()->parent();
    Transform* grandparent = parent != nullptr ? parent->parent() : nullptr;
    // Once moved, the rider already has this parent, so later frames change nothing.
    if (rider->parent() != grandparent) rider->SetParent(grandparent, true);
}

}  // namespace tug
