/*
 * Turns collider settings into Box2D fixtures and keeps them in step with the object's Transform.
 * Enabling a collider registers it with the current physics system and attaches it, either to a
 * Rigidbody2D's body or to a static body of its own. Attaching computes a frame from
 * collider-local space to body space, and each subclass's BuildShapes maps its outline through
 * that frame and hands finished shapes to a callback that makes the fixtures. Setting changes that
 * alter geometry or the trigger flag detach and attach again, while density, friction and
 * bounciness are written to the live fixtures. The system pointer doubles as the "has physics"
 * flag, so it is set before attaching and cleared only after detaching.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/polygon_pieces.h"
#include "engine/physics/rigidbody2d.h"

namespace tug {

TUG_COMPONENT(Collider2D, Component)
TUG_COMPONENT(BoxCollider2D, Collider2D)
TUG_COMPONENT(CircleCollider2D, Collider2D)
TUG_COMPONENT(PolygonCollider2D, Collider2D)
TUG_COMPONENT(CapsuleCollider2D, Collider2D)
TUG_COMPONENT(EdgeCollider2D, Collider2D)

// ---- frame ----

float ShapeFrame2D::radiusScale() const {
    // A Box2D circle cannot become an ellipse, so under uneven scale one factor has to be chosen:
    // axes of length 2 and 3 give 3.
    return std::max(axisX.magnitude(), axisY.magnitude());
}

// Compares two frames with an absolute tolerance on each vector, so rounding from recomputing a
// frame does not count as a change. SyncFromTransform relies on this to avoid remaking fixtures
// when a child merely moved along with its body.
bool ShapeFrame2D::Near(const ShapeFrame2D& o) const {
    constexpr float kTolerance = 1e-5f;
    auto close = [](Vector2 a, Vector2 b) {
        return (a - b).sqrMagnitude() <= kTolerance * kTolerance;
    };
    return close(origin, o.origin) && close(axisX, o.axisX) && close(axisY, o.axisY);
}

// ---- Collider2D ----

void Collider2D::Reflect(TypeBuilder<Collider2D>& t) {
    t.field("isTrigger", &Collider2D::isTrigger_)
        .field("offset", &Collider2D::offset_)
        .field("density", &Collider2D::density_)
        .field("friction", &Collider2D::friction_)
        .field("bounciness", &Collider2D::bounciness_);
}

// Covers destruction while still enabled; after OnDisable the system pointer is already null and
// nothing is left to do. Detach is usable here because it does not call the virtual BuildShapes,
// whose override is gone by the time this base destructor runs.
Collider2D::~Collider2D() {
    if (system_ != nullptr) {
        Detach();
        system_->Unregister(system_->colliders_, this);
        system_ = nullptr;
    }
}

PhysicsScene2D* Collider2D::scenePtr() const {
    return system_ != nullptr ? &system_->scene() : nullptr;
}

// Without a current World the message is dropped.
void Collider2D::Warn(const std::string& text) const {
    if (World* world = World::CurrentOrNull()) {
        world->Misuse(text + " (object '" + name() + "')");
    }
}

void Collider2D::OnEnable() {
    // With no current system the collider stays without physics: scenePtr() returns null, and
    // Rebuild and the live-fixture updates return early while the settings are still stored.
    system_ = Physics2DSystem::Current();
    if (system_ == nullptr) return;
    system_->Register(system_->colliders_, this);
    Attach();
}

void Collider2D::OnDisable() {
    if (system_ == nullptr) return;
    // Detach reaches the scene through the system pointer, so that pointer must stay set until the
    // fixtures and any static body are gone.
    Detach();
    system_->Unregister(system_->colliders_, this);
    system_ = nullptr;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return rigidbody_;
}

b2FixtureDef Collider2D::FixtureDef() const {
    b2FixtureDef def;
    def.friction = friction_;
    def.restitution = bounciness_;
    def.density = density_;
    def.isSensor = isTrigger_;
    return def;
}

// Expresses this object's local space in the body's space by sending the local origin and the two
// unit points to world space, then through the inverse of the body's pose. A b2Transform holds
// only position and rotation, so scale ends up in the axes. For a body at (2, 0) and a collider
// object at (3, 0) with scale 2, both unrotated, the origin is (1, 0) and the axes are (2, 0) and
// (0, 2); local (0.5, 0) then maps to (2, 0).
ShapeFrame2D Collider2D::FrameFor(const Transform* bodyTransform) const {
    b2Transform body = physics_detail::PoseOf(*bodyTransform);
    auto toBody = [&](Vector3 world) { return FromB2(b2MulT(body, b2Vec2(world.x, world.y))); };
    const Transform* t = transform();
    ShapeFrame2D frame;
    frame.origin = toBody(t->TransformPoint({0.0f, 0.0f, 0.0f}));
    frame.axisX = toBody(t->TransformPoint({1.0f, 0.0f, 0.0f})) - frame.origin;
    frame.axisY = toBody(t->TransformPoint({0.0f, 1.0f, 0.0f})) - frame.origin;
    return frame;
}

// Runs the subclass's BuildShapes and makes one fixture per shape it emits, all sharing one
// definition and tagged with this collider as owner. No shapes is a valid outcome and leaves the
// fixture list empty.
void Collider2D::CreateFixtures(BodyHandle2D body, const ShapeFrame2D& frame) {
    struct Sink {
        Collider2D* self;
        PhysicsScene2D* scene;
        BodyHandle2D body;
        b2FixtureDef def;
    } sink{this, scenePtr(), body, FixtureDef()};
    // One pointer captured: the callback fits inside std::function, with no heap block.
    BuildShapes(frame, [to = &sink](const b2Shape& shape) {
        // The shape is a local of BuildShapes, so this pointer is good only during the callback
        // and is replaced for the next shape.
        to->def.shape = &shape;
        FixtureHandle2D f =
            to->scene->CreateFixture(to->body, to->def, PhysicsOwner2D::Of<Collider2D>(to->self));
        if (f) to->self->fixtures_.push_back(f);
    });
}

void Collider2D::Attach() {
    PhysicsScene2D* scene = scenePtr();
    // Existing fixtures or a static body mean the collider is already attached; going on would
    // make a second set.
    if (scene == nullptr || !fixtures_.empty() || staticBody_) return;
    Transform* t = transform();
    Rigidbody2D* rb = GetComponentInParent<Rigidbody2D>();
    // A Rigidbody2D counts only if it is in the same system and already has its body; otherwise
    // the collider gets a static body for now.
    if (rb != nullptr && rb->system_ == system_ && rb->hasBody()) {
        rigidbody_ = rb;
        frame_ = FrameFor(rb->transform());
        CreateFixtures(rb->body_, frame_);
        rb->Attach(this);
        // Mass depends on the fixtures, so it is updated after they exist.
        rb->UpdateMass();
    } else {
        b2Transform pose = physics_detail::PoseOf(*t);
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = pose.p;
        def.angle = pose.q.GetAngle();
        staticBody_ = scene->CreateBody(def);
        // Measured against the object's own pose, so position and rotation cancel out and the
        // frame carries essentially the scale.
        frame_ = FrameFor(t);
        CreateFixtures(staticBody_, frame_);
    }
    // Remembers which Transform state the fixtures match, so the next sync does nothing until the
    // Transform changes.
    syncedVersion_ = t->version();
}

// Undoes Attach for either kind of body. Fixtures go first, while their body still exists, then
// the link to the Rigidbody2D, then the static body. Every handle is cleared, which lets Attach
// pass its early-return check afterwards.
void Collider2D::Detach() {
    PhysicsScene2D* scene = scenePtr();
    if (scene == nullptr) return;
    for (FixtureHandle2D f : fixtures_) scene->DestroyFixture(f);
    fixtures_.clear();
    if (Rigidbody2D* rb = rigidbody_) {
        // Cleared before calling the body, so the collider no longer reports itself as attached
        // while the body drops it.
        rigidbody_ = nullptr;
        rb->Detach(this);
        rb->UpdateMass();
    }
    if (staticBody_) {
        scene->DestroyBody(staticBody_);
        staticBody_ = {};
    }
}

// Attach looks up the Rigidbody2D afresh, so a rebuild can also move the collider from a static
// body to a Rigidbody2D or back.
void Collider2D::Rebuild() {
    if (system_ == nullptr) return;
    Detach();
    Attach();
    // A resting body would not look for contacts of its new shape until something woke it.
    if (rigidbody_ != nullptr) rigidbody_->WakeUp();
}

void Collider2D::SyncFromTransform() {
    // Colliders on the body's own object follow it through the body (the body checks scale).
    if (rigidbody_ != nullptr && rigidbody_->gameObject() == gameObject()) return;
    Transform* t = transform();
    const unsigned version = t->version();
    if (version == syncedVersion_) return;
    syncedVersion_ = version;
    if (rigidbody_ != nullptr) {
        // A child of the body: remake the pieces if it moved relative to the body.
        if (!FrameFor(rigidbody_->transform()).Near(frame_)) Rebuild();
        return;
    }
    PhysicsScene2D* scene = scenePtr();
    b2Body* body = scene != nullptr ? scene->GetBody(staticBody_) : nullptr;
    if (body == nullptr) return;
    b2Transform pose = physics_detail::PoseOf(*t);
    // Moving or turning a static collider only needs the body moved; the fixtures are kept. The
    // frame is relative to this same pose, so the check below fails only when the scale changed.
    body->SetTransform(pose.p, pose.q.GetAngle());
    if (!FrameFor(t).Near(frame_)) Rebuild();  // scaled
}

void Collider2D::setIsTrigger(bool value) {
    // Setting the same value returns early, because a rebuild destroys the fixtures and with them
    // their current contacts.
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    Rebuild();
}

void Collider2D::setOffset(Vector2 value) {
    if (offset_ == value) return;
    offset_ = value;
    Rebuild();
}

void Collider2D::setDensity(float value) {
    // Negative densities are stored as 0.
    density_ = std::max(value, 0.0f);
    PhysicsScene2D* scene = scenePtr();
    if (scene == nullptr) return;
    for (FixtureHandle2D f : fixtures_) {
        // Box2D does not recompute a body's mass when a fixture's density changes, hence the
        // UpdateMass call after the loop.
        if (b2Fixture* fixture = scene->GetFixture(f)) fixture->SetDensity(density_);
    }
    if (rigidbody_ != nullptr) rigidbody_->UpdateMass();
}

void Collider2D::setFriction(float value) {
    friction_ = value;
    PhysicsScene2D* scene = scenePtr();
    if (scene == nullptr) return;
    // Friction does not affect geometry or mass, so the fixtures are updated in place and no
    // rebuild is needed.
    for (FixtureHandle2D f : fixtures_) {
        if (b2Fixture* fixture = scene->GetFixture(f)) fixture->SetFriction(value);
    }
}

void Collider2D::setBounciness(float value) {
    bounciness_ = value;
    PhysicsScene2D* scene = scenePtr();
    if (scene == nullptr) return;
    for (FixtureHandle2D f : fixtures_) {
        if (b2Fixture* fixture = scene->GetFixture(f)) fixture->SetRestitution(value);
    }
}

// Tests the fixtures one by one and stops at the first hit. Box2D edge shapes enclose no area, so
// an EdgeCollider2D gives false for any point, as does a collider without fixtures.
bool Collider2D::OverlapPoint(Vector2 point) const {
    PhysicsScene2D* scene = scenePtr();
    if (scene == nullptr) return false;
    for (FixtureHandle2D f : fixtures_) {
        if (b2Fixture* fixture = scene->GetFixture(f); fixture && fixture->TestPoint(ToB2(point))) {
            return true;
        }
    }
    return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const {
    return system_ != nullptr && other != nullptr && system_->AreTouching(this, other);
}

// Reduces the points to a convex hull first, and returns false with `out` untouched when fewer
// than three hull points remain, as for points on one line. The radius is a skin around the hull,
// not part of its vertices. The hull buffer holds b2_maxPolygonVertices points; callers pass four
// corners or pieces capped at that count.
bool Collider2D::MakePolygon(const Vector2* points, int count, float radius, b2PolygonShape& out) {
    b2Vec2 hull[b2_maxPolygonVertices];
    int n = physics_detail::ConvexHull(points, count, hull);
    if (n < 3) return false;
    out.Set(hull, n);
    out.m_radius = radius;
    return true;
}

// ---- BoxCollider2D ----

void BoxCollider2D::Reflect(TypeBuilder<BoxCollider2D>& t) {
    t.field("size", &BoxCollider2D::size_).field("edgeRadius", &BoxCollider2D::edgeRadius_);
}

void BoxCollider2D::setSize(Vector2 value) {
    if (size_ == value) return;
    size_ = value;
    Rebuild();
}

void BoxCollider2D::setEdgeRadius(float value) {
    if (edgeRadius_ == value) return;
    // A negative value is stored as 0, so setting one cannot make the skin thinner than
    // b2_polygonRadius.
    edgeRadius_ = std::max(value, 0.0f);
    Rebuild();
}

void BoxCollider2D::BuildShapes(const ShapeFrame2D& frame,
                                const std::function<void(const b2Shape&)>& add) const {
    const Vector2 h = size_ * 0.5f;
    const Vector2 o = offset();
    // The offset is added before mapping, so it scales and turns with the object. With size (1,
    // 1), no offset and a frame scaled by 2, the corners land at plus and minus 1 around the
    // frame's origin.
    Vector2 corners[4] = {frame.Map(o + Vector2{-h.x, -h.y}), frame.Map(o + Vector2{h.x, -h.y}),
                          frame.Map(o + Vector2{h.x, h.y}), frame.Map(o + Vector2{-h.x, h.y})};
    b2PolygonShape shape;
    // Rounding comes from the polygon's skin: edge radius 0.1 at scale 2 adds 0.2 to
    // b2_polygonRadius.
    if (!MakePolygon(corners, 4, b2_polygonRadius + edgeRadius_ * frame.radiusScale(), shape)) {
        if (edgeRadius_ > 0.0f) {
            // A flat box with rounded edges is still a round-ended line.
            b2CircleShape dot;
            dot.m_p = ToB2(frame.Map(o));
            dot.m_radius = edgeRadius_ * frame.radiusScale();
            add(dot);
            return;
        }
        Warn("BoxCollider2D: the box is too small to simulate; it has no shape");
        return;
    }
    add(shape);
}

// ---- CircleCollider2D ----

void CircleCollider2D::Reflect(TypeBuilder<CircleCollider2D>& t) {
    t.field("radius", &CircleCollider2D::radius_);
}

void CircleCollider2D::setRadius(float value) {
    if (radius_ == value) return;
    radius_ = value;
    Rebuild();
}

void CircleCollider2D::BuildShapes(const ShapeFrame2D& frame,
                                   const std::function<void(const b2Shape&)>& add) const {
    const float r = radius_ * frame.radiusScale();
    // Written as a negated comparison so that NaN is rejected along with zero, negative and tiny
    // radii.
    if (!(r > 0.5f * b2_linearSlop)) {
        Warn("CircleCollider2D: the radius is too small to simulate; it has no shape");
        return;
    }
    b2CircleShape shape;
    shape.m_p = ToB2(frame.Map(offset()));
    shape.m_radius = r;
    add(shape);
}

// ---- PolygonCollider2D ----

void PolygonCollider2D::Reflect(TypeBuilder<PolygonCollider2D>& t) {
    t.field("points", &PolygonCollider2D::points_);
}

// There is no equality check here: each call rebuilds, even with the same points.
void PolygonCollider2D::setPoints(std::vector<Vector2> value) {
    points_ = std::move(value);
    Rebuild();
}

void PolygonCollider2D::BuildShapes(const ShapeFrame2D& frame,
                                    const std::function<void(const b2Shape&)>& add) const {
    std::vector<Vector2> local;
    local.reserve(points_.size());
    for (Vector2 p : points_) local.push_back(p + offset());
    std::vector<std::vector<Vector2>> pieces;
    // The outline is split in local space with the offset already added; each piece has at most
    // b2_maxPolygonVertices points, the most one Box2D polygon can hold.
    if (!physics_detail::ConvexPieces(local, b2_maxPolygonVertices, pieces)) {
        Warn("PolygonCollider2D: the outline needs at least three points around an area");
        return;
    }
    for (const auto& piece : pieces) {
        std::vector<Vector2> mapped;
        mapped.reserve(piece.size());
        for (Vector2 p : piece) mapped.push_back(frame.Map(p));
        b2PolygonShape shape;
        // A piece that collapses to fewer than three hull points after mapping is skipped, and the
        // remaining pieces still get their fixtures.
        if (MakePolygon(mapped.data(), static_cast<int>(mapped.size()), b2_polygonRadius, shape)) {
            add(shape);
        }
    }
}

// ---- CapsuleCollider2D ----

void CapsuleCollider2D::Reflect(TypeBuilder<CapsuleCollider2D>& t) {
    t.field("size", &CapsuleCollider2D::size_).field("direction", &CapsuleCollider2D::direction_);
}

void CapsuleCollider2D::setSize(Vector2 value) {
    if (size_ == value) return;
    size_ = value;
    Rebuild();
}

void CapsuleCollider2D::setDirection(CapsuleDirection2D value) {
    if (direction_ == value) return;
    direction_ = value;
    Rebuild();
}

// Builds a box for the straight middle and a circle at each end. The default size (0.5, 1)
// standing upright gives r = 0.25 and half = 0.25: the box spans y from -0.25 to 0.25 and the caps
// reach plus and minus 0.5. A vertical size of (2, 1) gives r = 0.5 and half = 0, which leaves one
// circle of radius 0.5.
void CapsuleCollider2D::BuildShapes(const ShapeFrame2D& frame,
                                    const std::function<void(const b2Shape&)>& add) const {
    const bool vertical = direction_ == CapsuleDirection2D::Vertical;
    // The absolute value makes a negative size act like its positive counterpart.
    const float across = std::fabs(vertical ? size_.x : size_.y);
    const float along = std::fabs(vertical ? size_.y : size_.x);
    const float r = 0.5f * std::min(across, along);
    const float half = std::max(0.5f * along - r, 0.0f);  // centre of each round end
    const Vector2 axis = vertical ? Vector2{0.0f, 1.0f} : Vector2{1.0f, 0.0f};
    const Vector2 side = vertical ? Vector2{1.0f, 0.0f} : Vector2{0.0f, 1.0f};
    const Vector2 o = offset();
    const float radius = r * frame.radiusScale();
    if (!(radius > 0.5f * b2_linearSlop)) {
        Warn("CapsuleCollider2D: the capsule is too thin to simulate; it has no shape");
        return;
    }
    if (half > 0.0f) {
        Vector2 corners[4] = {
            frame.Map(o - axis * half - side * r), frame.Map(o + axis * half - side * r),
            frame.Map(o + axis * half + side * r), frame.Map(o - axis * half + side * r)};
        b2PolygonShape body;
        if (MakePolygon(corners, 4, b2_polygonRadius, body)) add(body);
    }
    for (float end : {-half, half}) {
        b2CircleShape cap;
        cap.m_p = ToB2(frame.Map(o + axis * end));
        cap.m_radius = radius;
        add(cap);
        // With no straight part both caps share one centre; a second circle would double the
        // fixture and its mass.
        if (half == 0.0f) break;
    }
}

// ---- EdgeCollider2D ----

void EdgeCollider2D::Reflect(TypeBuilder<EdgeCollider2D>& t) {
    t.field("points", &EdgeCollider2D::points_).field("edgeRadius", &EdgeCollider2D::edgeRadius_);
}

void EdgeCollider2D::setPoints(std::vector<Vector2> value) {
    points_ = std::move(value);
    Rebuild();
}

void EdgeCollider2D::setEdgeRadius(float value) {
    if (edgeRadius_ == value) return;
    edgeRadius_ = std::max(value, 0.0f);
    Rebuild();
}

// Makes a separate two-sided edge for each pair of neighbouring points; the last point is not
// joined back to the first.
void EdgeCollider2D::BuildShapes(const ShapeFrame2D& frame,
                                 const std::function<void(const b2Shape&)>& add) const {
    int made = 0;
    // Adding 1 to the index, rather than subtracting 1 from the unsigned size, keeps an empty list
    // from wrapping around to a huge bound.
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        b2Vec2 a = ToB2(frame.Map(points_[i] + offset()));
        b2Vec2 b = ToB2(frame.Map(points_[i + 1] + offset()));
        // Segments shorter than b2_linearSlop after scaling are dropped. Points (0, 0), (1, 0),
        // (1, 0), (2, 0) in an unscaled frame therefore give two edges, not three.
        if (b2DistanceSquared(a, b) < b2_linearSlop * b2_linearSlop) continue;
        b2EdgeShape edge;
        edge.SetTwoSided(a, b);
        edge.m_radius = b2_polygonRadius + edgeRadius_ * frame.radiusScale();
        add(edge);
        ++made;
    }
    // Warns only when no segment survived, which also covers lists of zero or one point.
    if (made == 0) Warn("EdgeCollider2D: the line needs two points apart; it has no shape");
}

}  // namespace tug
