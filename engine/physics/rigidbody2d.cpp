/*
 * Keeps one Box2D body in step with a component and its Transform. Settings live in the
 * component's fields, are copied into the body when it is made, and are written to both by the
 * setters. Enabling registers with the physics system and builds the body, which takes over the
 * colliders below it; disabling undoes this while the system pointer is still set.
 * SyncFromTransform has to run before a step, to bring outside Transform changes and pending moves
 * into the body, and WriteToTransform after it, to end the moves and copy the pose back. Both rely
 * on syncedVersion_ and the written pose to tell physics' own Transform writes from others.
 */
#include "engine/physics/rigidbody2d.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/physics_internal.h"

namespace tug {

using physics_detail::kDegToRad;
using physics_detail::kRadToDeg;

TUG_COMPONENT(Rigidbody2D, Component)

void Rigidbody2D::Reflect(TypeBuilder<Rigidbody2D>& t) {
    // The member pointers bind the fields themselves, so a value arriving this way skips the
    // setters, including the lower limit in setMass.
    t.field("bodyType", &Rigidbody2D::bodyType_)
        .field("mass", &Rigidbody2D::mass_)
        .field("useAutoMass", &Rigidbody2D::useAutoMass_)
        .field("gravityScale", &Rigidbody2D::gravityScale_)
        .field("drag", &Rigidbody2D::drag_)
        .field("angularDrag", &Rigidbody2D::angularDrag_)
        .field("freezeRotation", &Rigidbody2D::freezeRotation_)
        .field("simulated", &Rigidbody2D::simulated_)
        .field("continuous", &Rigidbody2D::continuous_)
        .method("WakeUp", &Rigidbody2D::WakeUp)
        .method("Sleep", &Rigidbody2D::Sleep);
}

namespace {
// Dynamic leaves the switch for the final return, so a value outside the three names also gives a
// dynamic body.
b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}
}  // namespace

// Covers a component destroyed while still registered. After OnDisable system_ is null and nothing
// is left to do here. DestroyBody has to come first because it reaches the scene through system_.
Rigidbody2D::~Rigidbody2D() {
    if (system_ != nullptr) {
        DestroyBody();
        system_->Unregister(system_->bodies_, this);
        system_ = nullptr;
    }
}

PhysicsScene2D* Rigidbody2D::scenePtr() const {
    return system_ != nullptr ? &system_->scene() : nullptr;
}

// Looks the handle up in the scene on each call instead of keeping a pointer. Null means no system
// or no live body, and the setters then only store their value.
b2Body* Rigidbody2D::body() const {
    PhysicsScene2D* scene = scenePtr();
    return scene != nullptr ? scene->GetBody(body_) : nullptr;
}

// ---- lifetime ----

void Rigidbody2D::OnEnable() {
    system_ = Physics2DSystem::Current();
    // With no current system the component stays unregistered and without a body, and OnDisable
    // returns early in turn.
    if (system_ == nullptr) return;
    system_->Register(system_->bodies_, this);
    CreateBody();
}

void Rigidbody2D::OnDisable() {
    if (system_ == nullptr) return;
    DestroyBody();
    // A body made again later starts at rest.
    velocity_ = {};
    angularVelocity_ = 0.0f;
    system_->Unregister(system_->bodies_, this);
    system_ = nullptr;
}

void Rigidbody2D::CreateBody() {
    PhysicsScene2D* scene = scenePtr();
    // A second call while a body exists changes nothing.
    if (scene == nullptr || body_) return;
    Transform* t = transform();
    b2Transform pose = physics_detail::PoseOf(*t);
    b2BodyDef def;
    def.type = ToB2(bodyType_);
    def.position = pose.p;
    def.angle = pose.q.GetAngle();
    def.linearVelocity = tug::ToB2(velocity_);
    def.angularVelocity = angularVelocity_ * kDegToRad;
    def.linearDamping = drag_;
    def.angularDamping = angularDrag_;
    def.gravityScale = gravityScale_;
    def.fixedRotation = freezeRotation_;
    def.enabled = simulated_;
    def.bullet = continuous_;
    body_ = scene->CreateBody(def, PhysicsOwner2D::Of<Rigidbody2D>(this));
    // Records the pose, scale and version the body was built from, so the first SyncFromTransform
    // finds nothing to do unless the Transform has changed since.
    syncedVersion_ = t->version();
    syncedScale_ = t->lossyScale();
    writtenPosition_ = def.position;
    writtenAngle_ = def.angle;
    moving_ = movePending_ = moveRotationPending_ = false;

    // Colliders already in physics below this object (down to the next body) move onto it.
    // The object's own come first; the search below it (which builds a list) only runs when
    // there are children, so a pooled drop coming back allocates nothing here.
    auto adopt = [this](Collider2D* c) {
        // Takes a collider only if it is in the same physics system, is not already ours, and this
        // is the nearest body found going up from it. A collider below a nested Rigidbody2D
        // therefore stays with that one. Detach comes first so that its old fixtures are gone
        // before Attach makes new ones.
        if (c->system_ == system_ && c->rigidbody_ != this &&
            c->GetComponentInParent<Rigidbody2D>() == this) {
            c->Detach();
            c->Attach();
        }
    };
    GameObject* own = gameObject();
    for (const auto& component : own->components()) {
        if (auto* c = dynamic_cast<Collider2D*>(component.get())) adopt(c);
    }
    if (t->childCount() > 0) {
        for (Collider2D* c : own->GetComponentsInChildren<Collider2D>()) {
            if (c->gameObject() != own) adopt(c);
        }
    }
    // Has to follow the adoption, since the mass data is worked out from the fixtures now on the
    // body.
    UpdateMass();
    // Joints that were waiting for this body.
    for (std::size_t i = 0; i < system_->joints_.size(); ++i) system_->joints_[i]->TryCreate();
}

void Rigidbody2D::DestroyBody() {
    PhysicsScene2D* scene = scenePtr();
    if (scene == nullptr || !body_) return;
    // The body takes its fixtures and joints with it; colliders still in use become static.
    std::vector<Collider2D*> attached;
    // Emptied before the loops because the Attach calls below can lead back into this list while
    // it is being walked.
    attached.swap(colliders_);
    for (Collider2D* c : attached) {
        // Each collider forgets its fixtures and body while they still exist; destroying the body
        // frees them, and anything kept would dangle.
        c->fixtures_.clear();
        c->rigidbody_ = nullptr;
    }
    scene->DestroyBody(body_);
    // Cleared before the colliders attach again, so nothing they call can reach the destroyed body
    // through this handle.
    body_ = {};
    for (Collider2D* c : attached) {
        if (c->system_ != nullptr && c->isActiveAndEnabled()) c->Attach();
    }
    // The list keeps its room for the next body (a pooled object comes back many times).
    attached.clear();
    // Swapped back only when nothing was attached in the meantime; otherwise those new entries
    // would be lost.
    if (colliders_.empty()) colliders_.swap(attached);
}

void Rigidbody2D::Attach(Collider2D* collider) {
    // Keeps each collider in the list once, however often it attaches.
    if (std::find(colliders_.begin(), colliders_.end(), collider) == colliders_.end()) {
        colliders_.push_back(collider);
    }
}

void Rigidbody2D::Detach(Collider2D* collider) {
    // Removing a collider that is not listed does nothing, and the rest keep their attach order.
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), collider), colliders_.end());
}

// Gives a dynamic body its mass, centre and inertia; other types return early because Box2D holds
// them at zero mass. Call it after any change to shapes, type or fixed rotation, since Box2D
// recomputes the mass from densities in those cases and drops a mass set by hand.
void Rigidbody2D::UpdateMass() {
    b2Body* b = body();
    if (b == nullptr || b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();  // from the densities
    if (useAutoMass_) return;
    b2MassData data;
    b->GetMassData(&data);
    // The limit is applied again because mass_ can be filled without setMass, and Box2D would turn
    // a mass of zero or less into 1 kg.
    const float m = std::max(mass_, 1e-4f);
    if (data.mass > 0.0f) {
        // Keep the shapes' centre and spread; scale the inertia to the set mass.
        float centreInertia = data.I - data.mass * b2Dot(data.center, data.center);
        centreInertia *= m / data.mass;
        data.I = centreInertia + m * b2Dot(data.center, data.center);
    } else {
        // Without any shape that has density there is no spread to scale. The body gets its mass
        // at the origin and no inertia, so torque does not turn it.
        data.center = {0.0f, 0.0f};
        data.I = 0.0f;
    }
    data.mass = m;
    b->SetMassData(&data);
}

// ---- settings ----

void Rigidbody2D::setBodyType(RigidbodyType2D type) {
    bodyType_ = type;
    if (b2Body* b = body()) {
        b->SetType(ToB2(type));
        // SetType resets the mass data from the densities, so a set mass has to be applied again.
        UpdateMass();
    }
}

// With auto mass, a live static or kinematic body reports 0, and without a body the stored mass_
// is returned.
float Rigidbody2D::mass() const {
    if (useAutoMass_) {
        if (b2Body* b = body()) return b->GetMass();
    }
    return mass_;
}

void Rigidbody2D::setMass(float kilograms) {
    mass_ = std::max(kilograms, 1e-4f);
    UpdateMass();
}

void Rigidbody2D::setUseAutoMass(bool value) {
    useAutoMass_ = value;
    UpdateMass();
}

void Rigidbody2D::setGravityScale(float scale) {
    gravityScale_ = scale;
    if (b2Body* b = body()) {
        b->SetGravityScale(scale);
        // A sleeping body is not integrated, so without waking it the new gravity would go
        // unnoticed.
        b->SetAwake(true);
    }
}

void Rigidbody2D::setDrag(float value) {
    drag_ = value;
    if (b2Body* b = body()) b->SetLinearDamping(value);
}

void Rigidbody2D::setAngularDrag(float value) {
    angularDrag_ = value;
    if (b2Body* b = body()) b->SetAngularDamping(value);
}

void Rigidbody2D::setFreezeRotation(bool value) {
    freezeRotation_ = value;
    if (b2Body* b = body()) {
        b->SetFixedRotation(value);
        // SetFixedRotation also recomputes the mass from the densities, which would discard a set
        // mass.
        UpdateMass();
    }
}

void Rigidbody2D::setSimulated(bool value) {
    simulated_ = value;
    if (b2Body* b = body()) b->SetEnabled(value);
}

void Rigidbody2D::setContinuous(bool value) {
    continuous_ = value;
    if (b2Body* b = body()) b->SetBullet(value);
}

// ---- state ----

Vector2 Rigidbody2D::velocity() const {
    if (b2Body* b = body()) return FromB2(b->GetLinearVelocity());
    return velocity_;
}

// A live body takes the value directly and velocity_ is left alone; without a body the value waits
// in velocity_ for CreateBody. Box2D ignores the call on a static body.
void Rigidbody2D::setVelocity(Vector2 value) {
    if (b2Body* b = body()) {
        b->SetLinearVelocity(tug::ToB2(value));
    } else {
        velocity_ = value;
    }
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = body()) return b->GetAngularVelocity() * kRadToDeg;
    return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (b2Body* b = body()) {
        // Box2D works in radians: 180 degrees per second is passed on as about 3.14.
        b->SetAngularVelocity(degreesPerSecond * kDegToRad);
    } else {
        angularVelocity_ = degreesPerSecond;
    }
}

Vector2 Rigidbody2D::position() const {
    if (b2Body* b = body()) return FromB2(b->GetPosition());
    return transform()->position().xy();
}

void Rigidbody2D::setPosition(Vector2 value) {
    Transform* t = transform();
    if (b2Body* b = body()) {
        b->SetTransform(tug::ToB2(value), b->GetAngle());
        b->SetAwake(true);
        // The written pose and, below, the Transform version are recorded so that the next
        // SyncFromTransform does not take this teleport for an outside change.
        writtenPosition_ = b->GetPosition();
    }
    t->setPosition({value.x, value.y, t->position().z});
    if (body()) syncedVersion_ = t->version();
}

float Rigidbody2D::rotation() const {
    // The body's angle is a running total that does not wrap, so it can read 720 after two full
    // turns.
    if (b2Body* b = body()) return b->GetAngle() * kRadToDeg;
    return physics_detail::AngleZ(transform()->rotation()) * kRadToDeg;
}

void Rigidbody2D::setRotation(float degrees) {
    Transform* t = transform();
    if (b2Body* b = body()) {
        b->SetTransform(b->GetPosition(), degrees * kDegToRad);
        b->SetAwake(true);
        writtenAngle_ = b->GetAngle();
    }
    // Replaces the whole rotation with one about Z, so a tilt about X or Y is not kept.
    t->setRotation(Quaternion::EulerZ(degrees));
    if (body()) syncedVersion_ = t->version();
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
    if (b2Body* b = body()) return FromB2(b->GetWorldCenter());
    return position();
}

void Rigidbody2D::MovePosition(Vector2 target) {
    // Without a body the request is dropped, not stored. With one, only the target is noted here;
    // SyncFromTransform turns it into motion, and a later call before then replaces it.
    if (body() == nullptr) return;
    movePending_ = true;
    moveTarget_ = target;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (body() == nullptr) return;
    moveRotationPending_ = true;
    moveAngle_ = degrees * kDegToRad;
}

// ---- forces ----

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    b2Body* b = body();
    if (b == nullptr || b->GetType() != b2_dynamicBody) return;
    // An impulse changes the velocity at once, while a force is gathered and acts over the next
    // step. On a 2 kg body, an impulse of 10 adds 5 m/s, but a force of 10 over a 0.02 s step adds
    // 0.1 m/s.
    if (mode == ForceMode2D::Impulse) {
        b->ApplyLinearImpulseToCenter(tug::ToB2(force), true);
    } else {
        b->ApplyForceToCenter(tug::ToB2(force), true);
    }
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 at, ForceMode2D mode) {
    b2Body* b = body();
    if (b == nullptr || b->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        b->ApplyLinearImpulse(tug::ToB2(force), tug::ToB2(at), true);
    } else {
        b->ApplyForce(tug::ToB2(force), tug::ToB2(at), true);
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    b2Body* b = body();
    if (b == nullptr || b->GetType() != b2_dynamicBody) return;
    // With rotation frozen the body has no inverse inertia, so neither kind changes its spin.
    if (mode == ForceMode2D::Impulse) {
        b->ApplyAngularImpulse(torque, true);
    } else {
        b->ApplyTorque(torque, true);
    }
}

void Rigidbody2D::WakeUp() {
    if (b2Body* b = body()) b->SetAwake(true);
}

void Rigidbody2D::Sleep() {
    if (b2Body* b = body()) b->SetAwake(false);
}

bool Rigidbody2D::IsSleeping() const {
    b2Body* b = body();
    return b == nullptr || !b->IsAwake();
}

// ---- step sync ----

void Rigidbody2D::SyncFromTransform(float dt) {
    b2Body* b = body();
    if (b == nullptr) return;
    Transform* t = transform();
    const unsigned version = t->version();
    // An unchanged version means nobody but physics has touched the Transform, and both the pose
    // and the scale checks are skipped.
    if (version != syncedVersion_) {
        syncedVersion_ = version;
        b2Transform pose = physics_detail::PoseOf(*t);
        const float angle = pose.q.GetAngle();
        // The version also changes when only the scale does; comparing the pose keeps that from
        // teleporting and waking the body. The comparison is exact because the written values are
        // plain copies.
        if (pose.p != writtenPosition_ || angle != writtenAngle_) {
            b->SetTransform(pose.p, angle);
            if (b->GetType() != b2_staticBody) b->SetAwake(true);
            writtenPosition_ = pose.p;
            writtenAngle_ = angle;
        }
        Vector3 scale = t->lossyScale();
        if (!(scale == syncedScale_)) {
            syncedScale_ = scale;
            // Works on a copy because Rebuild can detach and attach colliders, which would change
            // colliders_ during the loop.
            std::vector<Collider2D*> attached = colliders_;
            for (Collider2D* c : attached) c->Rebuild();
        }
    }
    if (movePending_ || moveRotationPending_) {
        // A static body has no velocity to drive it, so the move becomes a teleport. The written
        // pose is left as it was, which makes WriteToTransform see a difference and carry the new
        // pose to the Transform.
        if (b->GetType() == b2_staticBody) {
            b->SetTransform(movePending_ ? tug::ToB2(moveTarget_) : b->GetPosition(),
                            moveRotationPending_ ? moveAngle_ : b->GetAngle());
            movePending_ = moveRotationPending_ = false;
            return;
        }
        // The move borrows the body's velocity for one step; WriteToTransform puts these values
        // back.
        savedVelocity_ = b->GetLinearVelocity();
        savedAngularVelocity_ = b->GetAngularVelocity();
        if (movePending_) {
            // The speed that covers the distance in exactly one step: from x = 1 to x = 2 with dt
            // = 0.02 it is 50 m/s. dt has to be above zero.
            b->SetLinearVelocity((1.0f / dt) * (tug::ToB2(moveTarget_) - b->GetPosition()));
        }
        if (moveRotationPending_) b->SetAngularVelocity((moveAngle_ - b->GetAngle()) / dt);
        b->SetAwake(true);
        moving_ = true;
    }
}

void Rigidbody2D::WriteToTransform() {
    b2Body* b = body();
    if (b == nullptr) return;
    // Only SyncFromTransform sets moving_, so a first request made after it stays pending for the
    // next step.
    if (moving_) {
        // A kinematic body lands exactly on its target; a dynamic one ends where it was pushed.
        if (b->GetType() == b2_kinematicBody) {
            b->SetTransform(movePending_ ? tug::ToB2(moveTarget_) : b->GetPosition(),
                            moveRotationPending_ ? moveAngle_ : b->GetAngle());
        }
        // Without this the body would keep flying at the speed of the move. Only the part that was
        // driven is restored, so a pure MoveRotation leaves the linear velocity as the step made
        // it.
        if (movePending_) b->SetLinearVelocity(savedVelocity_);
        if (moveRotationPending_) b->SetAngularVelocity(savedAngularVelocity_);
        moving_ = movePending_ = moveRotationPending_ = false;
    }
    const b2Vec2& p = b->GetPosition();
    const float angle = b->GetAngle();
    // A resting body stops here, so its Transform version stays still and nothing depending on it
    // has to update.
    if (p == writtenPosition_ && angle == writtenAngle_) return;
    Transform* t = transform();
    if (ParentIsIdentity(*t)) {
        // Most bodies (every water drop) sit under roots that never move: the pose goes
        // straight into the local fields, without a trip through the parents' matrices.
        if (!(p == writtenPosition_)) t->setLocalPosition({p.x, p.y, t->localPosition().z});
        if (angle != writtenAngle_) t->setLocalRotation(Quaternion::EulerZ(angle * kRadToDeg));
    } else {
        if (!(p == writtenPosition_)) t->setPosition({p.x, p.y, t->position().z});
        if (angle != writtenAngle_) t->setRotation(Quaternion::EulerZ(angle * kRadToDeg));
    }
    writtenPosition_ = p;
    writtenAngle_ = angle;
    // Taken after the writes above, which change the version themselves; an earlier reading would
    // make the next SyncFromTransform treat them as outside changes.
    syncedVersion_ = t->version();
}

bool Rigidbody2D::ParentIsIdentity(const Transform& t) {
    const Transform* parent = t.parent();
    if (parent == nullptr) return true;
    const unsigned version = parent->version();
    // The walk up the chain is repeated only when the parent or its version differs from last
    // time. This counts on a change higher up also showing in the parent's version.
    if (frameChecked_ && parent == frameParent_ && version == frameVersion_) return frameIdentity_;
    frameChecked_ = true;
    frameParent_ = parent;
    frameVersion_ = version;
    frameIdentity_ = true;
    for (const Transform* p = parent; p != nullptr; p = p->parent()) {
        const Vector3 position = p->localPosition();
        const Quaternion rotation = p->localRotation();
        const Vector3 scale = p->localScale();
        // The test is exact, and a chain whose transforms merely cancel out also fails it. A false
        // answer costs only the slower world-space path, while a wrong true would misplace the
        // body.
        if (!(position.x == 0.0f && position.y == 0.0f && position.z == 0.0f &&
              rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f &&
              rotation.w == 1.0f && scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f)) {
            frameIdentity_ = false;
            break;
        }
    }
    return frameIdentity_;
}

}  // namespace tug
