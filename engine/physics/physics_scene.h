#pragma once
// PhysicsScene2D: one Box2D world with handles for its bodies, fixtures and joints.
//
// - Every body, fixture and joint is named by a handle (index + generation) that reads as gone
//   once the object has been destroyed, by the owner or by Box2D (a body takes its fixtures and
//   joints with it).
// - Each one carries an owner: a pointer back to whoever created it, plus that owner's liveness
//   record when the owner is an engine Object, so a buffered event never hands out a dead owner.
// - The contact listener only buffers: begin and end of touching (fixture pair, sensor flag, the
//   world manifold's points and normal, the bodies' velocities at the first point). Nothing is
//   called from inside Box2D's callbacks. Events come out in the order Box2D reported them, which
//   is fixed for a given sequence of creations and steps.
// - After each step, joints with a finite break force or torque are checked against their
//   reaction over that step; a joint that exceeds either is destroyed and one break event queued.
// - Ends of touching caused by destroying or disabling a body between steps are buffered too and
//   come out with the next step's events.
//
// Units are Box2D's: metres, seconds, radians, kilograms, newtons.
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace tug {

inline b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

/// A handle to a body, fixture or joint of one PhysicsScene2D. Value-initialised means none.
template <class Tag>
struct PhysicsHandle2D {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  ///< 0: none
    constexpr bool isNone() const { return generation == 0; }
    constexpr explicit operator bool() const { return generation != 0; }
    constexpr bool operator==(const PhysicsHandle2D&) const = default;
};
using BodyHandle2D = PhysicsHandle2D<struct BodyHandleTag2D>;
using FixtureHandle2D = PhysicsHandle2D<struct FixtureHandleTag2D>;
using JointHandle2D = PhysicsHandle2D<struct JointHandleTag2D>;

/// Who created a physics object: a pointer back, and the owner's liveness record when it has one.
struct PhysicsOwner2D {
    void* pointer = nullptr;
    std::shared_ptr<ObjectControl> life;  ///< empty when the owner is not an engine Object

    /// An owner that is an engine Object; reads as none once the object is destroyed. Read it
    /// back with as<T>() of the same T.
    template <class T>
    requires std::is_base_of_v<Object, T>
    static PhysicsOwner2D Of(T* object) {
        if (object == nullptr) return {};
        return {static_cast<void*>(object), static_cast<const Object*>(object)->control()};
    }
    /// The owner, or nullptr once it has been destroyed.
    void* get() const { return (!life || life->alive) ? pointer : nullptr; }
    /// The owner as the type it was stored as.
    template <class T>
    T* as() const {
        return static_cast<T*>(get());
    }
};

/// A begin or end of touching between two fixtures, buffered during the step.
struct ContactEvent2D {
    enum class Kind : std::uint8_t { Begin, End };
    Kind kind = Kind::Begin;
    bool sensor = false;  ///< either fixture is a sensor (no points, no normal)
    FixtureHandle2D fixtureA;
    FixtureHandle2D fixtureB;
    PhysicsOwner2D ownerA;  ///< fixture A's owner when the event was buffered
    PhysicsOwner2D ownerB;
    int pointCount = 0;      ///< 0..2 world manifold points (begin of a solid contact only)
    Vector2 points[2] = {};  ///< world positions, metres
    Vector2 normal{};        ///< world normal from A to B (solid contacts only)
    Vector2 velocityA{};     ///< body A's linear velocity at the first point (its centre if none)
    Vector2 velocityB{};
};

/// A joint that broke after a step; the joint is already destroyed.
struct JointBreakEvent2D {
    JointHandle2D joint;
    PhysicsOwner2D owner;
    Vector2 reactionForce{};  ///< newtons, over the step that broke it
    float reactionTorque = 0.0f;
};

/// One fixture hit by a ray.
struct RayHit2D {
    FixtureHandle2D fixture;
    Vector2 point{};     ///< world, metres
    Vector2 normal{};    ///< surface normal at the point
    float fraction = 0;  ///< along the ray, 0 at the origin, 1 at the given distance
    float distance = 0;  ///< metres from the origin
};

/// Which fixtures a query sees.
struct QueryFilter2D {
    bool includeSensors = true;
    std::uint16_t categoryMask = 0xFFFF;          ///< fixtures whose category bits meet this mask
    std::function<bool(FixtureHandle2D)> accept;  ///< optional last word on each fixture
};

class PhysicsScene2D {
  public:
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;
    static constexpr float kNoBreak = std::numeric_limits<float>::infinity();

    /// `gravity` in metres per second squared.
    explicit PhysicsScene2D(Vector2 gravity = {0.0f, -9.81f});
    ~PhysicsScene2D();
    PhysicsScene2D(const PhysicsScene2D&) = delete;
    PhysicsScene2D& operator=(const PhysicsScene2D&) = delete;

    /// The Box2D world, for settings this wrapper does not cover. Do not destroy through it.
    b2World& world() { return *world_; }
    const b2World& world() const { return *world_; }
    Vector2 gravity() const { return FromB2(world_->GetGravity()); }
    void setGravity(Vector2 g) { world_->SetGravity(ToB2(g)); }

    // ---- bodies ----
    /// Creates a body; its user data is set by the scene (the def's user data is ignored).
    BodyHandle2D CreateBody(const b2BodyDef& def, PhysicsOwner2D owner = {});
    /// Destroys the body with its fixtures and joints (their handles read as gone).
    void DestroyBody(BodyHandle2D body);
    /// The Box2D body, or nullptr when gone. Transient: do not store.
    b2Body* GetBody(BodyHandle2D body) const;
    void* BodyOwner(BodyHandle2D body) const;
    /// A static body at the origin for joints held by the world.
    BodyHandle2D groundBody() const { return ground_; }
    BodyHandle2D HandleOf(const b2Body* body) const;
    int bodyCount() const { return bodies_.live; }

    // ---- fixtures ----
    FixtureHandle2D CreateFixture(BodyHandle2D body, const b2FixtureDef& def,
                                  PhysicsOwner2D owner = {});
    void DestroyFixture(FixtureHandle2D fixture);
    b2Fixture* GetFixture(FixtureHandle2D fixture) const;
    void* FixtureOwner(FixtureHandle2D fixture) const;
    BodyHandle2D FixtureBody(FixtureHandle2D fixture) const;
    FixtureHandle2D HandleOf(const b2Fixture* fixture) const;
    int fixtureCount() const { return fixtures_.live; }

    // ---- joints ----
    JointHandle2D CreateJoint(const b2JointDef& def, PhysicsOwner2D owner = {});
    void DestroyJoint(JointHandle2D joint);
    b2Joint* GetJoint(JointHandle2D joint) const;
    void* JointOwner(JointHandle2D joint) const;
    /// Newtons and newton-metres; kNoBreak (infinity) for either means never on that count.
    void SetBreakLimits(JointHandle2D joint, float breakForce, float breakTorque);
    int jointCount() const { return joints_.live; }

    // ---- stepping ----
    /// Advances `dt` seconds (8 velocity, 3 position iterations), then checks joint breaks.
    void Step(float dt);
    /// Events buffered since the last ClearEvents/TakeEvents, in report order.
    const std::vector<ContactEvent2D>& contactEvents() const { return contacts_; }
    const std::vector<JointBreakEvent2D>& jointBreakEvents() const { return breaks_; }
    void ClearEvents();
    /// Swaps the buffered events into the given vectors (which are cleared first), so the caller
    /// can deliver them while new ones (from destructions during delivery) buffer up. Keeps the
    /// capacity on both sides: a steady game allocates nothing here.
    void TakeEvents(std::vector<ContactEvent2D>& contacts, std::vector<JointBreakEvent2D>& breaks);

    // ---- queries ----
    /// Orders point hits: true when `a` is above `b`. Empty: the newest fixture is on top.
    using PointOrder2D = std::function<bool(FixtureHandle2D a, FixtureHandle2D b)>;
    /// The topmost fixture containing `point`, or none.
    FixtureHandle2D OverlapPoint(Vector2 point, const PointOrder2D& order = {},
                                 const QueryFilter2D& filter = {}) const;
    /// Every fixture containing `point`, topmost first; `out` is cleared first.
    void OverlapPointAll(Vector2 point, std::vector<FixtureHandle2D>& out,
                         const PointOrder2D& order = {}, const QueryFilter2D& filter = {}) const;
    /// The nearest fixture along the ray from `origin` in `direction` (need not be unit) within
    /// `distance` metres. A shape that contains the origin is not hit (Box2D's rule).
    bool Raycast(Vector2 origin, Vector2 direction, float distance, RayHit2D& hit,
                 const QueryFilter2D& filter = {}) const;
    /// Every fixture along the ray, nearest first; `out` is cleared first.
    void RaycastAll(Vector2 origin, Vector2 direction, float distance, std::vector<RayHit2D>& out,
                    const QueryFilter2D& filter = {}) const;

  private:
    struct Slot {
        void* object = nullptr;  // b2Body*, b2Fixture* or b2Joint*; nullptr when free
        PhysicsOwner2D owner;
        std::uint32_t generation = 1;
        std::uint64_t serial = 0;  // creation order
        float breakForce = kNoBreak;
        float breakTorque = kNoBreak;
    };
    struct Table {
        std::vector<Slot> slots;
        std::vector<std::uint32_t> free;
        int live = 0;
        std::uint32_t Add(void* object, PhysicsOwner2D owner, std::uint64_t serial);
        void Remove(std::uint32_t index);
        const Slot* Find(std::uint32_t index, std::uint32_t generation) const;
    };
    class Listener;

    /// A new world with only the ground, once every other body is gone.
    void StartAfresh();
    void Forget(b2Fixture* fixture);
    void Forget(b2Joint* joint);
    void ForgetJoint(JointHandle2D joint);
    bool Passes(const b2Fixture* fixture, const QueryFilter2D& filter) const;
    void SortTopmostFirst(std::vector<FixtureHandle2D>& hits, const PointOrder2D& order) const;

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    Table bodies_;
    Table fixtures_;
    Table joints_;
    std::vector<JointHandle2D> breakable_;  // creation order
    std::vector<ContactEvent2D> contacts_;
    std::vector<JointBreakEvent2D> breaks_;
    std::uint64_t nextSerial_ = 1;
    BodyHandle2D ground_;
};

}  // namespace tug
