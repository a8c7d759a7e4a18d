/*
 * Wraps one Box2D world so that callers name bodies, fixtures and joints by handle and read
 * physics events from buffers. Creating an object puts its Box2D pointer, owner and a rising
 * serial into a slot table, and the slot number goes back into Box2D's user data, so a raw pointer
 * met in a callback or query can be turned into a handle again. Step and destruction both feed the
 * contact buffer through the listener, and Step then breaks overloaded joints. The buffers grow
 * until ClearEvents or TakeEvents empties them.
 */
#include "engine/physics/physics_scene.h"

#include <algorithm>
#include <cmath>

namespace tug {

namespace {

// The scene stores slot index + 1 in Box2D's user data, so 0 means "not one of ours".
std::uint32_t SlotOf(std::uintptr_t pointer) {
    // Slot 4 is stored as 5 and comes back as 4. Callers test for 0 first, since 0 - 1 would wrap
    // to a huge index.
    return static_cast<std::uint32_t>(pointer - 1);
}

// Rays longer than this are cut; Box2D works in float and the game's world is a few metres.
constexpr float kLongestRay = 10000.0f;

}  // namespace

// ---- slot tables ----

std::uint32_t PhysicsScene2D::Table::Add(void* object, PhysicsOwner2D owner, std::uint64_t serial) {
    // Takes the most recently freed slot, or appends one when none is free. The generation is left
    // as Remove set it, so handles to the slot's former object stay stale.
    std::uint32_t index = 0;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& slot = slots[index];
    slot.object = object;
    slot.owner = std::move(owner);
    slot.serial = serial;
    // A reused slot may still hold the limits of the joint that lived there before.
    slot.breakForce = kNoBreak;
    slot.breakTorque = kNoBreak;
    ++live;
    return index;
}

// The index must name a live slot: there is no check here, and a second removal would put the slot
// on the free list twice.
void PhysicsScene2D::Table::Remove(std::uint32_t index) {
    Slot& slot = slots[index];
    slot.object = nullptr;
    slot.owner = {};
    // Raising the generation is what makes old handles read as gone: a handle {3, 1} no longer
    // matches once slot 3 is at generation 2. On wrap-around 0 is skipped, because it means
    // "none".
    if (++slot.generation == 0) slot.generation = 1;
    free.push_back(index);
    --live;
}

// The returned pointer leads into the slots vector, so a later Add that grows the table
// invalidates it.
const PhysicsScene2D::Slot* PhysicsScene2D::Table::Find(std::uint32_t index,
                                                        std::uint32_t generation) const {
    // A default handle is {0, 0}; without the generation test it would be looked up in slot 0,
    // which is a real one.
    if (generation == 0 || index >= slots.size()) return nullptr;
    const Slot& slot = slots[index];
    return slot.generation == generation && slot.object != nullptr ? &slot : nullptr;
}

// ---- listener: buffers only ----

class PhysicsScene2D::Listener final : public b2ContactListener, public b2DestructionListener {
  public:
    explicit Listener(PhysicsScene2D& scene) : scene_(scene) {}

    void BeginContact(b2Contact* contact) override { Buffer(contact, ContactEvent2D::Kind::Begin); }
    void EndContact(b2Contact* contact) override { Buffer(contact, ContactEvent2D::Kind::End); }

    // Box2D destroys a body's joints and fixtures with it and says goodbye to each.
    void SayGoodbye(b2Joint* joint) override { scene_.Forget(joint); }
    void SayGoodbye(b2Fixture* fixture) override { scene_.Forget(fixture); }

  private:
    // Copies out whatever the event needs, because the b2Contact belongs to Box2D and may be gone
    // by the time the event is read. The fixtures must still be in their table here, or the event
    // would carry no handles or owners; the destroy methods keep to that order.
    void Buffer(b2Contact* contact, ContactEvent2D::Kind kind) {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        ContactEvent2D& e = scene_.contacts_.emplace_back();
        e.kind = kind;
        e.sensor = a->IsSensor() || b->IsSensor();
        e.fixtureA = scene_.HandleOf(a);
        e.fixtureB = scene_.HandleOf(b);
        // A fixture created directly through world() has no slot, so its handle and owner stay
        // empty in the event.
        if (const Slot* s = scene_.fixtures_.Find(e.fixtureA.index, e.fixtureA.generation)) {
            e.ownerA = s->owner;
        }
        if (const Slot* s = scene_.fixtures_.Find(e.fixtureB.index, e.fixtureB.generation)) {
            e.ownerB = s->owner;
        }
        const b2Body* bodyA = a->GetBody();
        const b2Body* bodyB = b->GetBody();
        // Sensors produce no manifold, and an ended contact has no touching points left. Box2D
        // gives at most two points, which is the size of e.points.
        if (!e.sensor && kind == ContactEvent2D::Kind::Begin) {
            int count = contact->GetManifold()->pointCount;
            if (count > 0) {
                b2WorldManifold world;
                contact->GetWorldManifold(&world);
                e.pointCount = count;
                for (int i = 0; i < count; ++i) e.points[i] = FromB2(world.points[i]);
                e.normal = FromB2(world.normal);
            }
        }
        // The velocity at a point includes spin: a body turning at 2 rad/s adds 1 m/s at a point
        // 0.5 m from its centre. For a beginning contact these are the speeds before Box2D has
        // solved it, so they show how hard the bodies met.
        if (e.pointCount > 0) {
            b2Vec2 p = ToB2(e.points[0]);
            e.velocityA = FromB2(bodyA->GetLinearVelocityFromWorldPoint(p));
            e.velocityB = FromB2(bodyB->GetLinearVelocityFromWorldPoint(p));
        } else {
            e.velocityA = FromB2(bodyA->GetLinearVelocity());
            e.velocityB = FromB2(bodyB->GetLinearVelocity());
        }
    }

    PhysicsScene2D& scene_;
};

// ---- scene ----

PhysicsScene2D::PhysicsScene2D(Vector2 gravity)
    : world_(std::make_unique<b2World>(ToB2(gravity))),
      listener_(std::make_unique<Listener>(*this)) {
    world_->SetContactListener(listener_.get());
    world_->SetDestructionListener(listener_.get());
    contacts_.reserve(256);
    breaks_.reserve(16);
    b2BodyDef ground;
    ground.type = b2_staticBody;
    // The ground goes through CreateBody like any other body, so it has a slot and a handle and
    // counts as one in bodies_.live.
    ground_ = CreateBody(ground);
}

// Members are destroyed in reverse order of declaration, which would free listener_ before world_.
PhysicsScene2D::~PhysicsScene2D() {
    // Box2D frees everything without calling the listeners; drop the world while they exist.
    world_.reset();
}

// The caller's user data is cleared in a copy, since HandleOf would otherwise read a foreign value
// as a slot number. The slot is filled after Box2D has made the body because it needs the body's
// address.
BodyHandle2D PhysicsScene2D::CreateBody(const b2BodyDef& def, PhysicsOwner2D owner) {
    b2BodyDef copy = def;
    copy.userData = b2BodyUserData{};
    b2Body* body = world_->CreateBody(&copy);
    std::uint32_t index = bodies_.Add(body, std::move(owner), nextSerial_++);
    body->GetUserData().pointer = index + 1;
    return {index, bodies_.slots[index].generation};
}

// A stale handle does nothing, and neither does the ground's, as StartAfresh relies on its slot
// staying live.
void PhysicsScene2D::DestroyBody(BodyHandle2D handle) {
    b2Body* body = GetBody(handle);
    if (body == nullptr || handle == ground_) return;
    world_->DestroyBody(body);  // says goodbye to its joints and fixtures first
    bodies_.Remove(handle.index);
    // The one live body left is the ground. Replacing the world while it is locked would free it
    // in the middle of its own step.
    if (bodies_.live == 1 && fixtures_.live == 0 && joints_.live == 0 && !world_->IsLocked())
        StartAfresh();
}

// The ground keeps its slot, generation and owner, so groundBody() handles stay valid, while raw
// b2Body pointers to it do not. Events already buffered survive, and serials keep rising.
void PhysicsScene2D::StartAfresh() {
    // Box2D's broad-phase tree and block allocators keep the shape of everything that was in the
    // world, and contact order follows them: a level played after others would not move exactly
    // as it does first. With only the ground left, a new world makes the next level start as in a
    // fresh game, and gives back what the last level took.
    const b2Vec2 gravity = world_->GetGravity();
    // This pointer stays good because nothing below adds to bodies_.
    Slot* ground = &bodies_.slots[ground_.index];
    world_ = std::make_unique<b2World>(gravity);
    world_->SetContactListener(listener_.get());
    world_->SetDestructionListener(listener_.get());
    b2BodyDef def;
    def.type = b2_staticBody;
    b2Body* body = world_->CreateBody(&def);
    body->GetUserData().pointer = ground_.index + 1;
    ground->object = body;
}

b2Body* PhysicsScene2D::GetBody(BodyHandle2D handle) const {
    const Slot* slot = bodies_.Find(handle.index, handle.generation);
    return slot != nullptr ? static_cast<b2Body*>(slot->object) : nullptr;
}

// Null has two causes: the handle is stale, or the owner was an engine Object that has since been
// destroyed.
void* PhysicsScene2D::BodyOwner(BodyHandle2D handle) const {
    const Slot* slot = bodies_.Find(handle.index, handle.generation);
    return slot != nullptr ? slot->owner.get() : nullptr;
}

// Works back from Box2D's pointer to a handle. The slot must point to this same body, so user data
// that was set elsewhere and happens to look like a slot number gives none.
BodyHandle2D PhysicsScene2D::HandleOf(const b2Body* body) const {
    if (body == nullptr) return {};
    std::uintptr_t pointer = const_cast<b2Body*>(body)->GetUserData().pointer;
    if (pointer == 0) return {};
    std::uint32_t index = SlotOf(pointer);
    if (index >= bodies_.slots.size() || bodies_.slots[index].object != body) return {};
    return {index, bodies_.slots[index].generation};
}

// Box2D looks for new contacts in a later step, so the slot number is in place before the listener
// can be told about this fixture.
FixtureHandle2D PhysicsScene2D::CreateFixture(BodyHandle2D bodyHandle, const b2FixtureDef& def,
                                              PhysicsOwner2D owner) {
    b2Body* body = GetBody(bodyHandle);
    if (body == nullptr || def.shape == nullptr) return {};
    b2FixtureDef copy = def;
    copy.userData = b2FixtureUserData{};
    b2Fixture* fixture = body->CreateFixture(&copy);
    std::uint32_t index = fixtures_.Add(fixture, std::move(owner), nextSerial_++);
    fixture->GetUserData().pointer = index + 1;
    return {index, fixtures_.slots[index].generation};
}

void PhysicsScene2D::DestroyFixture(FixtureHandle2D handle) {
    b2Fixture* fixture = GetFixture(handle);
    if (fixture == nullptr) return;
    // Ending the contacts calls the listener, which still needs this fixture's slot, so the slot
    // is freed afterwards. Box2D gives no goodbye for a fixture destroyed this way, hence the
    // explicit Remove.
    fixture->GetBody()->DestroyFixture(fixture);  // ends its contacts first
    fixtures_.Remove(handle.index);
}

b2Fixture* PhysicsScene2D::GetFixture(FixtureHandle2D handle) const {
    const Slot* slot = fixtures_.Find(handle.index, handle.generation);
    return slot != nullptr ? static_cast<b2Fixture*>(slot->object) : nullptr;
}

void* PhysicsScene2D::FixtureOwner(FixtureHandle2D handle) const {
    const Slot* slot = fixtures_.Find(handle.index, handle.generation);
    return slot != nullptr ? slot->owner.get() : nullptr;
}

BodyHandle2D PhysicsScene2D::FixtureBody(FixtureHandle2D handle) const {
    b2Fixture* fixture = GetFixture(handle);
    return fixture != nullptr ? HandleOf(fixture->GetBody()) : BodyHandle2D{};
}

FixtureHandle2D PhysicsScene2D::HandleOf(const b2Fixture* fixture) const {
    if (fixture == nullptr) return {};
    std::uintptr_t pointer = const_cast<b2Fixture*>(fixture)->GetUserData().pointer;
    if (pointer == 0) return {};
    std::uint32_t index = SlotOf(pointer);
    if (index >= fixtures_.slots.size() || fixtures_.slots[index].object != fixture) return {};
    return {index, fixtures_.slots[index].generation};
}

// Reached when a body is destroyed. By then Box2D has ended the body's contacts, so their events
// already hold this fixture's handle and owner.
void PhysicsScene2D::Forget(b2Fixture* fixture) {
    FixtureHandle2D handle = HandleOf(fixture);
    if (handle) fixtures_.Remove(handle.index);
}

JointHandle2D PhysicsScene2D::CreateJoint(const b2JointDef& def, PhysicsOwner2D owner) {
    // Box2D asserts that a joint's two bodies differ.
    if (def.bodyA == nullptr || def.bodyB == nullptr || def.bodyA == def.bodyB) return {};
    b2Joint* joint = world_->CreateJoint(&def);
    if (joint == nullptr) return {};
    std::uint32_t index = joints_.Add(joint, std::move(owner), nextSerial_++);
    joint->GetUserData().pointer = index + 1;
    return {index, joints_.slots[index].generation};
}

void PhysicsScene2D::DestroyJoint(JointHandle2D handle) {
    b2Joint* joint = GetJoint(handle);
    if (joint == nullptr) return;
    world_->DestroyJoint(joint);  // no goodbye for an explicit destroy
    ForgetJoint(handle);
}

// Reached when one of the joint's bodies is destroyed. Joints made directly through world() have
// user data 0 or fail the slot comparison, and are left alone.
void PhysicsScene2D::Forget(b2Joint* joint) {
    std::uintptr_t pointer = joint->GetUserData().pointer;
    if (pointer == 0) return;
    std::uint32_t index = SlotOf(pointer);
    if (index >= joints_.slots.size() || joints_.slots[index].object != joint) return;
    ForgetJoint({index, joints_.slots[index].generation});
}

// Both ways of losing a joint end here. It has to leave breakable_ as well, because Step and
// SetBreakLimits index slots from that list without checking generations.
void PhysicsScene2D::ForgetJoint(JointHandle2D handle) {
    auto it = std::find(breakable_.begin(), breakable_.end(), handle);
    if (it != breakable_.end()) breakable_.erase(it);
    joints_.Remove(handle.index);
}

b2Joint* PhysicsScene2D::GetJoint(JointHandle2D handle) const {
    const Slot* slot = joints_.Find(handle.index, handle.generation);
    return slot != nullptr ? static_cast<b2Joint*>(slot->object) : nullptr;
}

void* PhysicsScene2D::JointOwner(JointHandle2D handle) const {
    const Slot* slot = joints_.Find(handle.index, handle.generation);
    return slot != nullptr ? slot->owner.get() : nullptr;
}

// May be called again to change or lift the limits; the joint enters or leaves breakable_ to
// match. A limit of 0 is kept, and breaks the joint on any reaction above zero.
void PhysicsScene2D::SetBreakLimits(JointHandle2D handle, float breakForce, float breakTorque) {
    if (GetJoint(handle) == nullptr) return;
    Slot& slot = joints_.slots[handle.index];
    // A negative or NaN limit would break at once or never; treat both as "never".
    slot.breakForce = breakForce >= 0.0f ? breakForce : kNoBreak;
    slot.breakTorque = breakTorque >= 0.0f ? breakTorque : kNoBreak;
    // One finite limit is enough to be checked after each step; infinity passes the tests above
    // and fails here.
    bool breakable = std::isfinite(slot.breakForce) || std::isfinite(slot.breakTorque);
    auto it = std::find(breakable_.begin(), breakable_.end(), handle);
    if (breakable && it == breakable_.end()) {
        // Keep creation order so breaks within one step come out in a fixed order.
        auto at = std::find_if(breakable_.begin(), breakable_.end(), [&](JointHandle2D other) {
            // Serials give creation order where slot indices do not, as slots are reused. With
            // serials 4 and 9 listed, a joint with serial 7 goes in before 9.
            return joints_.slots[other.index].serial > slot.serial;
        });
        breakable_.insert(at, handle);
    } else if (!breakable && it != breakable_.end()) {
        breakable_.erase(it);
    }
}

// ---- stepping ----

void PhysicsScene2D::Step(float dt) {
    // Written this way round so that NaN is refused too, along with zero, which would make invDt
    // infinite.
    if (!(dt > 0.0f)) return;
    world_->Step(dt, kVelocityIterations, kPositionIterations);
    const float invDt = 1.0f / dt;
    // Runs after the world's step has returned, since Box2D does not allow joints to be destroyed
    // during it.
    for (std::size_t i = 0; i < breakable_.size();) {
        JointHandle2D handle = breakable_[i];
        const Slot& slot = joints_.slots[handle.index];
        auto* joint = static_cast<b2Joint*>(slot.object);
        // Box2D keeps the impulse of the step and multiplies it by 1/dt: 2 newton-seconds over
        // 0.02 s is 100 newtons. The same impulse over a shorter step therefore counts as a larger
        // force.
        b2Vec2 force = joint->GetReactionForce(invDt);
        float torque = joint->GetReactionTorque(invDt);
        // A joint exactly at its limit holds.
        if (force.Length() > slot.breakForce || std::fabs(torque) > slot.breakTorque) {
            // The event is queued first because slot.owner is cleared when the joint is destroyed.
            breaks_.push_back({handle, slot.owner, FromB2(force), torque});
            // The next joint moves down into position i, so i is not advanced on this path.
            DestroyJoint(handle);  // removes it from breakable_
        } else {
            ++i;
        }
    }
}

void PhysicsScene2D::ClearEvents() {
    contacts_.clear();
    breaks_.clear();
}

void PhysicsScene2D::TakeEvents(std::vector<ContactEvent2D>& contacts,
                                std::vector<JointBreakEvent2D>& breaks) {
    // The caller's vectors become the new live buffers, so anything left in them would be
    // delivered a second time.
    contacts.clear();
    breaks.clear();
    contacts.swap(contacts_);
    breaks.swap(breaks_);
}

// ---- queries ----

bool PhysicsScene2D::Passes(const b2Fixture* fixture, const QueryFilter2D& filter) const {
    if (fixture->IsSensor() && !filter.includeSensors) return false;
    // One shared bit is enough: category 0x0002 against mask 0x0005 shares none and is refused,
    // 0x0004 is let through.
    if ((fixture->GetFilterData().categoryBits & filter.categoryMask) == 0) return false;
    FixtureHandle2D handle = HandleOf(fixture);
    // A fixture the scene did not create cannot be named to the caller, so queries leave it out.
    if (handle.isNone()) return false;
    return !filter.accept || filter.accept(handle);
}

void PhysicsScene2D::SortTopmostFirst(std::vector<FixtureHandle2D>& hits,
                                      const PointOrder2D& order) const {
    if (order) {
        // Hits the caller's order treats as equal keep the order Box2D reported them in. The order
        // must be a strict one: false when both sides are the same.
        std::stable_sort(hits.begin(), hits.end(), order);
    } else {
        // Serials come from a single counter and never tie, so a plain sort gives a fixed result.
        std::sort(hits.begin(), hits.end(), [this](FixtureHandle2D a, FixtureHandle2D b) {
            return fixtures_.slots[a.index].serial > fixtures_.slots[b.index].serial;
        });
    }
}

FixtureHandle2D PhysicsScene2D::OverlapPoint(Vector2 point, const PointOrder2D& order,
                                             const QueryFilter2D& filter) const {
    std::vector<FixtureHandle2D> hits;
    OverlapPointAll(point, hits, order, filter);
    return hits.empty() ? FixtureHandle2D{} : hits.front();
}

void PhysicsScene2D::OverlapPointAll(Vector2 point, std::vector<FixtureHandle2D>& out,
                                     const PointOrder2D& order, const QueryFilter2D& filter) const {
    out.clear();
    struct Query final : b2QueryCallback {
        const PhysicsScene2D* scene;
        b2Vec2 p;
        const QueryFilter2D* filter;
        std::vector<FixtureHandle2D>* out;
        bool ReportFixture(b2Fixture* fixture) override {
            // The box query compares bounding boxes, so the exact shape is tested here. Edge and
            // chain shapes have no inside in Box2D and never contain a point.
            if (fixture->TestPoint(p) && scene->Passes(fixture, *filter)) {
                out->push_back(scene->HandleOf(fixture));
            }
            // True asks Box2D to carry on with the remaining fixtures.
            return true;
        }
    } query;
    query.scene = this;
    query.p = ToB2(point);
    query.filter = &filter;
    query.out = &out;
    b2AABB box;
    // A small margin gives the box some area around the point; TestPoint still decides on the
    // exact point.
    box.lowerBound = query.p - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = query.p + b2Vec2(b2_linearSlop, b2_linearSlop);
    world_->QueryAABB(&query, box);
    SortTopmostFirst(out, order);
}

namespace {

struct RaySegment {
    b2Vec2 from;
    b2Vec2 to;
    // The length after the cut to kLongestRay, which is what a hit's fraction is measured against:
    // fraction 0.5 on a ray asked for 50000 m is 5000 m from the origin.
    float length = 0.0f;
};

// Returns false, leaving the segment untouched, for a zero direction and for a zero, negative or
// NaN distance.
bool MakeSegment(Vector2 origin, Vector2 direction, float distance, RaySegment& segment) {
    float length = direction.magnitude();
    if (!(length > 0.0f) || !(distance > 0.0f)) return false;
    float reach = std::min(distance, kLongestRay);
    segment.from = ToB2(origin);
    // Scales without normalising first: direction (3, 4) has length 5, so a reach of 10 gives a
    // factor of 2 and an end at (6, 8) from the origin.
    segment.to = ToB2(origin + direction * (reach / length));
    segment.length = reach;
    return true;
}

}  // namespace

// On a miss, hit is left as it was.
bool PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, RayHit2D& hit,
                             const QueryFilter2D& filter) const {
    RaySegment segment;
    if (!MakeSegment(origin, direction, distance, segment)) return false;
    struct Nearest final : b2RayCastCallback {
        const PhysicsScene2D* scene;
        const QueryFilter2D* filter;
        RayHit2D best;
        bool found = false;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            // -1 makes Box2D ignore this fixture and go on with the ray uncut; returning the
            // fraction would let a filtered fixture hide those behind it.
            if (!scene->Passes(fixture, *filter)) return -1.0f;
            // Overwriting without a comparison is right because the ray has been cut at the
            // previous hit, so a later report cannot lie farther away. The distance is filled in
            // after the cast.
            best = {scene->HandleOf(fixture), FromB2(point), FromB2(normal), fraction, 0.0f};
            found = true;
            return fraction;  // clip the ray to the nearest so far
        }
    } query;
    query.scene = this;
    query.filter = &filter;
    world_->RayCast(&query, segment.from, segment.to);
    if (!query.found) return false;
    hit = query.best;
    hit.distance = hit.fraction * segment.length;
    return true;
}

void PhysicsScene2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                std::vector<RayHit2D>& out, const QueryFilter2D& filter) const {
    out.clear();
    RaySegment segment;
    if (!MakeSegment(origin, direction, distance, segment)) return;
    struct All final : b2RayCastCallback {
        const PhysicsScene2D* scene;
        const QueryFilter2D* filter;
        std::vector<RayHit2D>* out;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            if (scene->Passes(fixture, *filter)) {
                out->push_back(
                    {scene->HandleOf(fixture), FromB2(point), FromB2(normal), fraction, 0.0f});
            }
            // Returning 1 leaves the ray at full length, where returning the fraction would lose
            // the hits beyond it.
            return 1.0f;  // keep going
        }
    } query;
    query.scene = this;
    query.filter = &filter;
    query.out = &out;
    world_->RayCast(&query, segment.from, segment.to);
    for (RayHit2D& hit : out) hit.distance = hit.fraction * segment.length;
    // Box2D reports hits in the order of its tree, not by distance. Hits at equal fractions keep
    // that report order.
    std::stable_sort(out.begin(), out.end(),
                     [](const RayHit2D& a, const RayHit2D& b) { return a.fraction < b.fraction; });
}

}  // namespace tug
