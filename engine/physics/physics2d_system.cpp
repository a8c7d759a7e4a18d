/*
 * Drives one World's 2D physics step and turns the raw contact and joint-break events it yields
 * into calls on game components. Bodies, colliders and joints sit in unordered lists that Simulate
 * walks before and after stepping the scene. Events then land in contacts_ and breaks_;
 * CancelReentries marks the end/begin pairs that amount to no change, Deliver uses the counts in
 * pairs_ to pick the events that matter per collider pair, and the ForEach helpers fan each one
 * out. Handlers may destroy objects, so this path holds Ref handles and tests them again after
 * calls into game code.
 */
#include "engine/physics/physics2d_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"

namespace tug {

namespace {
// The address itself is the key, so Deliver and AreTouching agree on a pair only while the owner
// pointer stored in an event equals the Collider2D pointer passed in.
std::uintptr_t KeyOf(const void* owner) {
    return reinterpret_cast<std::uintptr_t>(owner);
}
}  // namespace

Physics2DSystem::Physics2DSystem() {
    // Starting capacities only; the lists may grow past them.
    contacts_.reserve(256);
    breaks_.reserve(16);
    receivers_.reserve(16);
}

Physics2DSystem::~Physics2DSystem() {
    // The World removes objects before systems, so these lists are normally empty; if not,
    // cut the components loose: the scene (and every body in it) goes with this system.
    for (Rigidbody2D* rb : bodies_) {
        // The component outlives this system, so its back pointer and scene handles are reset
        // here. An index of -1 is what Register reads as not listed.
        rb->system_ = nullptr;
        rb->body_ = {};
        rb->colliders_.clear();
        rb->systemIndex_ = -1;
    }
    for (Collider2D* c : colliders_) {
        c->system_ = nullptr;
        c->rigidbody_ = nullptr;
        c->staticBody_ = {};
        c->fixtures_.clear();
        c->systemIndex_ = -1;
    }
    for (Joint2D* j : joints_) {
        j->system_ = nullptr;
        j->joint_ = {};
        j->systemIndex_ = -1;
    }
}

Physics2DSystem* Physics2DSystem::Find(World& world) {
    return world.GetSystem<Physics2DSystem>();
}

Physics2DSystem& Physics2DSystem::Ensure(World& world) {
    if (Physics2DSystem* system = Find(world)) return *system;
    return world.AddSystem<Physics2DSystem>();
}

Physics2DSystem* Physics2DSystem::Current() {
    World* world = World::CurrentOrNull();
    return world != nullptr ? &Ensure(*world) : nullptr;
}

template <class T>
void Physics2DSystem::Register(std::vector<T*>& list, T* item) {
    // An index of zero or more means already listed, so a second call does nothing.
    if (item->systemIndex_ >= 0) return;
    item->systemIndex_ = static_cast<int>(list.size());
    list.push_back(item);
}

template <class T>
void Physics2DSystem::Unregister(std::vector<T*>& list, T* item) {
    const int index = item->systemIndex_;
    // Tests the slot as well as the index, so an item that is not in this list is left alone.
    if (index < 0 || index >= static_cast<int>(list.size()) || list[index] != item) return;
    // The last item fills the gap, which avoids shifting but changes the order: removing A from
    // [A, B, C] leaves [C, B], with C now at index 0.
    list[index] = list.back();
    list[index]->systemIndex_ = index;
    list.pop_back();
    // Must come last: when the item is itself the last entry, the line that renumbers the moved
    // item has just written its old index back.
    item->systemIndex_ = -1;
}

// The template bodies are visible only in this file, so the other files that call them link
// against these instances. A new list type needs its own pair.
template void Physics2DSystem::Register(std::vector<Rigidbody2D*>&, Rigidbody2D*);
template void Physics2DSystem::Unregister(std::vector<Rigidbody2D*>&, Rigidbody2D*);
template void Physics2DSystem::Register(std::vector<Collider2D*>&, Collider2D*);
template void Physics2DSystem::Unregister(std::vector<Collider2D*>&, Collider2D*);
template void Physics2DSystem::Register(std::vector<Joint2D*>&, Joint2D*);
template void Physics2DSystem::Unregister(std::vector<Joint2D*>&, Joint2D*);

void Physics2DSystem::AddWake(const World&, WakeTime& wake) const {
    for (const b2Body* b = scene_.world().GetBodyList(); b != nullptr; b = b->GetNext()) {
        // One awake body that is not static settles the answer, so the walk stops there.
        if (b->GetType() != b2_staticBody && b->IsAwake()) {
            wake.Now("an awake physics body");
            return;
        }
    }
}

void Physics2DSystem::FixedStep(World& /*world*/, float dt) {
    if (autoSimulation) Simulate(dt);
}

void Physics2DSystem::Simulate(float dt) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones. The
    // delivering_ test stops a handler from starting a step while contacts_ and breaks_ are being
    // read.
    if (!(dt > 0.0f) || delivering_) return;
    lastStep_ = dt;
    // 1. Transform changes in; joints that were waiting for a body.
    for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->SyncFromTransform(dt);
    for (std::size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->SyncFromTransform();
    // Runs after the body sync and before the step, so a joint made here already acts in this
    // step.
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        if (joints_[i]->Wanted() && !joints_[i]->hasJoint()) joints_[i]->TryCreate();
    }
    // 2. The step.
    scene_.Step(dt);
    // 3. Poses out.
    for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->WriteToTransform();
    // 4. Messages. Destructions during delivery buffer new events for the next step.
    scene_.TakeEvents(contacts_, breaks_);
    // Needs the full contacts_ list and sizes cancelled_ to match it, so it belongs between
    // TakeEvents and the delivery loop.
    CancelReentries();
    delivering_ = true;
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        if (!cancelled_[i]) Deliver(contacts_[i]);
    }
    for (const JointBreakEvent2D& event : breaks_) DeliverBreak(event);
    delivering_ = false;
    contacts_.clear();
    breaks_.clear();
}

void Physics2DSystem::CancelReentries() {
    // Reset before the early return below, because the delivery loop reads an entry for each
    // contact even when nothing ended.
    cancelled_.assign(contacts_.size(), 0);
    ends_.clear();
    auto keyOf = [](const ContactEvent2D& e) {
        std::uintptr_t a = KeyOf(e.ownerA.pointer);
        std::uintptr_t b = KeyOf(e.ownerB.pointer);
        // Sorted so the pair gets the same key whichever collider was reported as A. The sensor
        // flag is part of the key, so a trigger end never cancels a solid begin.
        if (b < a) std::swap(a, b);
        return PendingEnd{a, b, e.sensor, 0};
    };
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        const ContactEvent2D& e = contacts_[i];
        if (e.kind != ContactEvent2D::Kind::End || e.ownerA.pointer == nullptr ||
            e.ownerB.pointer == nullptr) {
            continue;
        }
        PendingEnd end = keyOf(e);
        end.index = i;
        ends_.push_back(end);
    }
    if (ends_.empty()) return;  // the usual step: nothing ended
    auto less = [](const PendingEnd& x, const PendingEnd& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        if (x.sensor != y.sensor) return x.sensor < y.sensor;
        return x.index < y.index;
    };
    // Groups the ends by pair and sensor flag, oldest first. The search key has index 0, so
    // lower_bound lands on the oldest end of its group.
    std::sort(ends_.begin(), ends_.end(), less);
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        const ContactEvent2D& e = contacts_[i];
        if (e.kind != ContactEvent2D::Kind::Begin || e.ownerA.pointer == nullptr ||
            e.ownerB.pointer == nullptr) {
            continue;
        }
        const PendingEnd key = keyOf(e);
        // The earliest end of the same pair before this begin that is not paired yet.
        for (auto it = std::lower_bound(ends_.begin(), ends_.end(), key, less);
             it != ends_.end() && it->a == key.a && it->b == key.b && it->sensor == key.sensor &&
             it->index < i;
             ++it) {
            // Each end pairs with one begin. With ends at 0 and 2 and begins at 3 and 5, the begin
            // at 3 takes 0, and the one at 5 skips 0 and takes 2. Cancelled events never reach
            // pairs_, where their +1 and -1 would have evened out.
            if (cancelled_[it->index]) continue;
            cancelled_[it->index] = 1;
            cancelled_[i] = 1;
            break;
        }
    }
}

Collider2D* Physics2DSystem::ColliderOf(FixtureHandle2D fixture) const {
    return static_cast<Collider2D*>(scene_.FixtureOwner(fixture));
}

bool Physics2DSystem::AreTouching(const Collider2D* a, const Collider2D* b) const {
    // Counts change as events are delivered, so an enter handler already sees its pair as touching
    // and an exit handler no longer does. A null collider gives false.
    return pairs_.Count(KeyOf(a), KeyOf(b)) > 0;
}

template <class F>
void Physics2DSystem::ForEachComponent(GameObject* object, F&& fn) {
    if (object == nullptr || !object->alive() || !object->activeInHierarchy()) return;
    // A snapshot: handlers may add or destroy components while we go.
    const std::size_t base = receivers_.size();
    // Entries go after base and are trimmed back to it at the end, so a nested call would leave
    // the outer call's entries in place.
    for (const auto& c : object->components()) receivers_.emplace_back(c.get());
    for (std::size_t i = base; i < receivers_.size(); ++i) {
        Component* c = receivers_[i].get();
        // Checked before each call, since an earlier handler may have destroyed this component or
        // deactivated the object.
        if (c == nullptr || c->gameObject() != object || !object->activeInHierarchy()) continue;
        fn(c);
    }
    receivers_.resize(base);
}

template <class F>
void Physics2DSystem::ForEachReceiver(Collider2D* collider, F&& fn) {
    GameObject* own = collider->gameObject();
    Rigidbody2D* rb = collider->attachedRigidbody();
    // Left null when the body sits on the collider's own object, which would otherwise be told
    // twice. Held as a Ref because the first round of handlers may destroy it.
    Ref<GameObject> bodyObject(rb != nullptr && rb->gameObject() != own ? rb->gameObject()
                                                                        : nullptr);
    ForEachComponent(own, fn);
    if (bodyObject) ForEachComponent(bodyObject.get(), fn);
}

void Physics2DSystem::Deliver(const ContactEvent2D& event) {
    const bool enter = event.kind == ContactEvent2D::Kind::Begin;
    if (event.ownerA.pointer == nullptr || event.ownerB.pointer == nullptr) return;
    // Counted even when a side has died, so the pair's count stays right.
    const int before =
        pairs_.Add(KeyOf(event.ownerA.pointer), KeyOf(event.ownerB.pointer), enter ? 1 : -1);
    // For two pieces touching one collider, the begins see 0 then 1 and the first is sent; the
    // ends see 2 then 1 and the last is sent. An end for a pair not held sees 0 and is dropped.
    if (enter ? before != 0 : before != 1) return;  // only the first begin, the last end
    Ref<Collider2D> a(event.ownerA.as<Collider2D>());
    Ref<Collider2D> b(event.ownerB.as<Collider2D>());
    if (!a || !b) return;
    if (event.sensor) {
        ForEachReceiver(a.get(), [&](Component* c) {
            if (!b) return;
            if (enter) {
                c->OnTriggerEnter2D(b.get());
            } else {
                c->OnTriggerExit2D(b.get());
            }
        });
        // The handlers on a's side may have destroyed either collider, so both are tested before
        // b's side is told.
        if (!a || !b) return;
        ForEachReceiver(b.get(), [&](Component* c) {
            if (!a) return;
            if (enter) {
                c->OnTriggerEnter2D(a.get());
            } else {
                c->OnTriggerExit2D(a.get());
            }
        });
        return;
    }
    SendCollision(a.get(), b.get(), event, true, enter);
    if (!a || !b) return;
    SendCollision(b.get(), a.get(), event, false, enter);
}

void Physics2DSystem::SendCollision(Collider2D* self, Collider2D* other,
                                    const ContactEvent2D& event, bool selfIsA, bool enter) {
    Collision2D collision;
    collision.collider = other;
    collision.otherCollider = self;
    collision.rigidbody = other->attachedRigidbody();
    collision.otherRigidbody = self->attachedRigidbody();
    collision.gameObject = other->gameObject();
    collision.transform = other->transform();
    const Vector2 selfVelocity = selfIsA ? event.velocityA : event.velocityB;
    const Vector2 otherVelocity = selfIsA ? event.velocityB : event.velocityA;
    // Each side gets the opposite sign: with A moving at (0, -3) and B at rest, A receives (0, 3)
    // and B receives (0, -3).
    collision.relativeVelocity = otherVelocity - selfVelocity;
    if (enter) {
        // Box2D's normal points from A to B; ours points into the receiver.
        const Vector2 normal = selfIsA ? -event.normal : event.normal;
        collision.contactCount = event.pointCount;
        // The message has room for two points, so pointCount must not exceed 2. On exit this block
        // is skipped and the count stays 0.
        for (int i = 0; i < event.pointCount; ++i) {
            collision.contacts[i] = {event.points[i], normal, other, self};
        }
    }
    Ref<Collider2D> selfRef(self);
    Ref<Collider2D> otherRef(other);
    ForEachReceiver(self, [&](Component* c) {
        // The message carries raw pointers to both colliders, so the remaining handlers are
        // skipped once either is gone.
        if (!selfRef || !otherRef) return;
        if (enter) {
            c->OnCollisionEnter2D(collision);
        } else {
            c->OnCollisionExit2D(collision);
        }
    });
}

void Physics2DSystem::DeliverBreak(const JointBreakEvent2D& event) {
    Ref<Joint2D> joint(event.owner.as<Joint2D>());
    if (!joint) return;
    // The joint is updated before the handlers run, so they see it as broken, with the force and
    // torque reported for the break.
    joint->joint_ = {};
    joint->broken_ = true;
    joint->lastForce_ = event.reactionForce;
    joint->lastTorque_ = event.reactionTorque;
    ForEachComponent(joint->gameObject(), [&](Component* c) {
        if (joint) c->OnJointBreak2D(joint.get());
    });
    // Tested again because a handler may already have destroyed the joint.
    if (joint) Destroy(joint.get());
}

}  // namespace tug
