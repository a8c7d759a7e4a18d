#pragma once
// Physics2DSystem: the World's 2D physics. Each fixed step it
//   1. takes Transform changes made outside physics into the bodies (and starts MovePosition),
//      and makes joints that were waiting for a body;
//   2. steps the PhysicsScene2D (8 velocity, 3 position iterations) and checks joint breaks;
//   3. writes moved bodies back to their Transforms;
//   4. delivers what happened, in the order Box2D reported it: OnTriggerEnter2D/Exit2D when
//      either collider is a trigger, else OnCollisionEnter2D/Exit2D, to every component of both
//      colliders' objects (and of the Rigidbody2D's object when the collider sits on a child);
//      then OnJointBreak2D to the components of each broken joint's object.
// Enter and exit are per pair of colliders: a collider made of several pieces touching another
// enters once and exits when its last piece lets go. Messages to objects that were destroyed or
// deactivated meanwhile are skipped; an object disabled or destroyed while touching gives the
// other side its exit after the next step.
//
// Add it when setting up a World (AddSystem<Physics2DSystem>()); the first physics component
// adds one to the current World if it has none.
#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/pair_counts.h"
#include "engine/physics/physics_scene.h"

namespace tug {

class Collider2D;
class Component;
class GameObject;
class Joint2D;
class Rigidbody2D;
struct Collision2D;

class Physics2DSystem final : public WorldSystem {
  public:
    Physics2DSystem();
    ~Physics2DSystem() override;

    /// The system of `world`, or null.
    static Physics2DSystem* Find(World& world);
    /// The system of `world`, added when it has none.
    static Physics2DSystem& Ensure(World& world);
    /// The current World's system (added when missing), or null when there is no World.
    static Physics2DSystem* Current();

    PhysicsScene2D& scene() { return scene_; }
    const PhysicsScene2D& scene() const { return scene_; }

    void FixedStep(World& world, float dt) override;
    /// At once while a body that can move is awake.
    void AddWake(const World& world, WakeTime& wake) const override;
    /// One step as FixedStep does it, for callers that drive physics themselves.
    void Simulate(float dt);
    /// Turns stepping in FixedStep off (Simulate still works).
    bool autoSimulation = true;

    /// The collider a fixture belongs to, or null.
    Collider2D* ColliderOf(FixtureHandle2D fixture) const;
    /// True while the two colliders touch (any of their pieces).
    bool AreTouching(const Collider2D* a, const Collider2D* b) const;
    /// Step length last used, seconds (for reaction forces).
    float lastStep() const { return lastStep_; }
    /// Whether Physics2D queries see triggers.
    bool queriesHitTriggers = true;

    int bodyCount() const { return static_cast<int>(bodies_.size()); }

  private:
    friend class Rigidbody2D;
    friend class Collider2D;
    friend class Joint2D;

    template <class T>
    void Register(std::vector<T*>& list, T* item);
    template <class T>
    void Unregister(std::vector<T*>& list, T* item);

    /// Marks in `cancelled_` each end of a pair that begins again later in the same step (a
    /// collider rebuilt after a resize, or a pair moving from one piece of a shape to another):
    /// for the pair nothing changed, so neither is delivered.
    void CancelReentries();
    void Deliver(const ContactEvent2D& event);
    void DeliverBreak(const JointBreakEvent2D& event);
    void SendCollision(Collider2D* self, Collider2D* other, const ContactEvent2D& event,
                       bool selfIsA, bool enter);
    /// Calls `fn` on every live component of `collider`'s object (and its body's object).
    template <class F>
    void ForEachReceiver(Collider2D* collider, F&& fn);
    template <class F>
    void ForEachComponent(GameObject* object, F&& fn);

    PhysicsScene2D scene_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Joint2D*> joints_;
    PairCounts pairs_;  // touching pieces per pair of colliders
    std::vector<ContactEvent2D> contacts_;
    std::vector<char> cancelled_;  // per entry of contacts_
    struct PendingEnd {
        std::uintptr_t a, b;
        bool sensor;
        std::size_t index;
    };
    std::vector<PendingEnd> ends_;
    std::vector<JointBreakEvent2D> breaks_;
    std::vector<Ref<Component>> receivers_;
    float lastStep_ = 0.02f;
    bool delivering_ = false;
};

}  // namespace tug
