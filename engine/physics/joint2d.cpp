/*
 * Creates Box2D joints between the Rigidbody2D on the same object and a connected body, or the
 * scene's ground body when none is set. TryCreate checks that both bodies exist, calls the
 * subclass's Create for the joint definition, stores the handle and then calls Configure, which
 * pushes the adjustable settings. Setters for values Box2D can change on a live joint call
 * Configure, while those fixed in the definition, such as anchors, call Recreate. The joint is
 * looked up from its handle at each use, and a null result means there is nothing to update.
 * Creating a joint can also write back auto-configured anchors, distances and targets.
 */
#include "engine/physics/joint2d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody2d.h"

namespace tug {

using physics_detail::kDegToRad;
using physics_detail::kRadToDeg;

TUG_COMPONENT(Joint2D, Component)
TUG_COMPONENT(TargetJoint2D, Joint2D)
TUG_COMPONENT(SpringJoint2D, Joint2D)
TUG_COMPONENT(DistanceJoint2D, Joint2D)
TUG_COMPONENT(FixedJoint2D, Joint2D)
TUG_COMPONENT(HingeJoint2D, Joint2D)
TUG_COMPONENT(SliderJoint2D, Joint2D)

namespace {

// Anchors are stored in the object's scaled local units, but a Box2D body has no scale. With a
// scale of (2, 1), anchor (1, 0) becomes body point (2, 0).
b2Vec2 Scaled(Vector2 v, Vector2 scale) {
    return {v.x * scale.x, v.y * scale.y};
}

// Shortest distance a Box2D distance joint keeps.
constexpr float kMinLength = b2_linearSlop;

// A length with a spring between min and max, or rigid when the spring is off.
void ConfigureLength(b2DistanceJoint* joint, float length, float minLength, float maxLength,
                     float stiffness, float damping) {
    // Box2D clamps a new minimum to the current maximum, and a new maximum to the current minimum.
    // Opening the maximum first lets any minimum through. Going from a rigid 2 to a rigid 5
    // without this line would clamp the minimum to 2 and leave a range of 2 to 5.
    joint->SetMaxLength(FLT_MAX);
    joint->SetLength(length);
    joint->SetMinLength(minLength);
    joint->SetMaxLength(maxLength);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

}  // namespace

// ---- Joint2D ----

void Joint2D::Reflect(TypeBuilder<Joint2D>& t) {
    t.field("connectedBody", &Joint2D::connectedBody_)
        .field("anchor", &Joint2D::anchor_)
        .field("connectedAnchor", &Joint2D::connectedAnchor_)
        .field("autoConfigureConnectedAnchor", &Joint2D::autoConfigureConnectedAnchor_)
        .field("breakForce", &Joint2D::breakForce_)
        .field("breakTorque", &Joint2D::breakTorque_)
        .field("enableCollision", &Joint2D::enableCollision_);
}

// Does the work of OnDisable for a joint destroyed while still registered; otherwise system_ is
// already null.
Joint2D::~Joint2D() {
    if (system_ != nullptr) {
        DestroyJoint();
        system_->Unregister(system_->joints_, this);
        system_ = nullptr;
    }
}

PhysicsScene2D* Joint2D::scenePtr() const {
    return system_ != nullptr ? &system_->scene() : nullptr;
}

b2Joint* Joint2D::GetJoint() const {
    PhysicsScene2D* scene = scenePtr();
    return scene != nullptr ? scene->GetJoint(joint_) : nullptr;
}

// Box2D stores impulses, and multiplying by steps per second turns them into forces. A step of
// 0.02 s gives 50, which is also the answer when there is no usable step.
float Joint2D::stepRate() const {
    float step = system_ != nullptr ? system_->lastStep() : 0.02f;
    return step > 0.0f ? 1.0f / step : 50.0f;
}

void Joint2D::OnEnable() {
    system_ = Physics2DSystem::Current();
    if (system_ == nullptr) return;
    system_->Register(system_->joints_, this);
    enabledInPhysics_ = true;
    TryCreate();
}

// DestroyJoint reaches the scene through system_, so the pointer is cleared last.
void Joint2D::OnDisable() {
    if (system_ == nullptr) return;
    DestroyJoint();
    enabledInPhysics_ = false;
    system_->Unregister(system_->joints_, this);
    system_ = nullptr;
}

// Does nothing if a joint already exists, so repeated calls do not stack joints. A missing
// Rigidbody2D or a connection to its own body is reported as misuse, while a body that is not
// ready yet makes it return quietly so that a later call can succeed.
void Joint2D::TryCreate() {
    if (!Wanted() || hasJoint()) return;
    PhysicsScene2D* scene = scenePtr();
    Rigidbody2D* own = GetComponent<Rigidbody2D>();
    if (own == nullptr) {
        if (World* world = World::CurrentOrNull()) {
            world->Misuse("Joint2D on '" + name() +
                          "' needs a Rigidbody2D on the same object; the joint does nothing");
        }
        return;
    }
    if (own->system_ != system_ || !own->hasBody()) return;  // waits for the body
    b2Body* self = own->body();
    // The ground body stands in for the connected side until a connected Rigidbody2D replaces it.
    b2Body* other = scene->GetBody(scene->groundBody());
    if (Rigidbody2D* connected = connectedBody_.get()) {
        if (connected->system_ != system_ || !connected->hasBody()) return;
        other = connected->body();
        if (other == self) {
            if (World* world = World::CurrentOrNull()) {
                world->Misuse("Joint2D on '" + name() + "' is connected to its own body");
            }
            return;
        }
    }
    joint_ = Create(*scene, self, other);
    if (!joint_) return;
    scene->SetBreakLimits(joint_, breakForce_, breakTorque_);
    // Must follow the assignment to joint_, because Configure finds the joint through that handle.
    Configure();
}

// Saves the reactions before the joint goes, so reactionForce and reactionTorque can still report
// them afterwards.
void Joint2D::DestroyJoint() {
    if (b2Joint* joint = GetJoint()) {
        lastForce_ = FromB2(joint->GetReactionForce(stepRate()));
        lastTorque_ = joint->GetReactionTorque(stepRate());
        scenePtr()->DestroyJoint(joint_);
    }
    joint_ = {};
}

// Runs Create again, so auto-configured values are captured anew from where the bodies are now,
// not from where they first met.
void Joint2D::Recreate() {
    if (system_ == nullptr) return;
    DestroyJoint();
    TryCreate();
}

Vector2 Joint2D::worldAnchor() const {
    return transform()->TransformPoint(anchor_).xy();
}

// The connected anchor is in the connected object's local space, or in world space when there is
// no connected body.
Vector2 Joint2D::worldConnectedAnchor() const {
    if (Rigidbody2D* connected = connectedBody_.get()) {
        return connected->transform()->TransformPoint(connectedAnchor_).xy();
    }
    return connectedAnchor_;
}

b2Vec2 Joint2D::LocalAnchor(b2Body* /*self*/) const {
    return Scaled(anchor_, physics_detail::SafeScale(*transform()));
}

// With auto-configure on, places the connected anchor at the world point of this body's own anchor
// and writes it back to connectedAnchor_, so it changes state as well as returning a value. The
// result is in other's body space.
b2Vec2 Joint2D::LocalConnectedAnchor(b2Body* self, b2Body* other) {
    Rigidbody2D* connected = connectedBody_.get();
    if (autoConfigureConnectedAnchor_) {
        b2Vec2 world = self->GetWorldPoint(LocalAnchor(self));
        if (connected == nullptr) {
            connectedAnchor_ = FromB2(world);
            // Returned as a ground-local point without conversion, which relies on the ground body
            // sitting unrotated at the world origin.
            return world;
        }
        b2Vec2 local = other->GetLocalPoint(world);
        Vector2 scale = physics_detail::SafeScale(*connected->transform());
        // Undoes the scaling that Scaled applies, so the stored anchor is in the object's own
        // units. Body point (2, 0) under scale (2, 1) is stored as (1, 0).
        connectedAnchor_ = {local.x / scale.x, local.y / scale.y};
        return local;
    }
    if (connected == nullptr) return ToB2(connectedAnchor_);
    return Scaled(connectedAnchor_, physics_detail::SafeScale(*connected->transform()));
}

void Joint2D::setConnectedBody(Rigidbody2D* body) {
    if (connectedBody_.get() == body) return;
    connectedBody_ = body;
    Recreate();
}

void Joint2D::setAnchor(Vector2 value) {
    if (anchor_ == value) return;
    anchor_ = value;
    Recreate();
}

void Joint2D::setConnectedAnchor(Vector2 value) {
    // Comes before the equality check, so setting the current value still pins the anchor against
    // later auto-configuration.
    autoConfigureConnectedAnchor_ = false;
    if (connectedAnchor_ == value) return;
    connectedAnchor_ = value;
    Recreate();
}

// Takes effect the next time the joint is created; a live joint keeps its anchor.
void Joint2D::setAutoConfigureConnectedAnchor(bool value) {
    autoConfigureConnectedAnchor_ = value;
}

// Break limits are kept by the scene, not by the Box2D joint, so they change without recreating
// it.
void Joint2D::setBreakForce(float value) {
    breakForce_ = value;
    if (PhysicsScene2D* scene = scenePtr())
        scene->SetBreakLimits(joint_, breakForce_, breakTorque_);
}

void Joint2D::setBreakTorque(float value) {
    breakTorque_ = value;
    if (PhysicsScene2D* scene = scenePtr())
        scene->SetBreakLimits(joint_, breakForce_, breakTorque_);
}

void Joint2D::setEnableCollision(bool value) {
    if (enableCollision_ == value) return;
    enableCollision_ = value;
    // Box2D takes collideConnected from the definition and offers no way to change it on a live
    // joint.
    Recreate();
}

Vector2 Joint2D::reactionForce() const {
    if (b2Joint* joint = GetJoint()) return FromB2(joint->GetReactionForce(stepRate()));
    return lastForce_;
}

float Joint2D::reactionTorque() const {
    if (b2Joint* joint = GetJoint()) return joint->GetReactionTorque(stepRate());
    return lastTorque_;
}

// The distance parameter is both input and output: with autoConfigure it receives the current gap
// between the anchors, so the caller's field shows the measured value. The minimum length is
// applied to the definition alone. If the connected anchor is auto-configured too, both anchors
// share one world point, the gap is about 0 and the length becomes kMinLength.
JointHandle2D Joint2D::CreateDistanceJoint(PhysicsScene2D& scene, b2Body* self, b2Body* other,
                                           bool autoConfigure, float& distance) {
    b2DistanceJointDef def;
    def.bodyA = self;
    def.bodyB = other;
    def.localAnchorA = LocalAnchor(self);
    def.localAnchorB = LocalConnectedAnchor(self, other);
    def.collideConnected = enableCollision();
    if (autoConfigure) {
        distance = b2Distance(self->GetWorldPoint(def.localAnchorA),
                              other->GetWorldPoint(def.localAnchorB));
    }
    def.length = std::max(distance, kMinLength);
    return scene.CreateJoint(def, owner());
}

// ---- TargetJoint2D ----

void TargetJoint2D::Reflect(TypeBuilder<TargetJoint2D>& t) {
    t.field("target", &TargetJoint2D::target_)
        .field("autoConfigureTarget", &TargetJoint2D::autoConfigureTarget_)
        .field("maxForce", &TargetJoint2D::maxForce_)
        .field("dampingRatio", &TargetJoint2D::dampingRatio_)
        .field("frequency", &TargetJoint2D::frequency_);
}

JointHandle2D TargetJoint2D::Create(PhysicsScene2D& scene, b2Body* self, b2Body* /*other*/) {
    // Always held by the world: the target is a world point.
    b2Body* ground = scene.GetBody(scene.groundBody());
    b2Vec2 anchorWorld = self->GetWorldPoint(LocalAnchor(self));
    b2MouseJointDef def;
    def.bodyA = ground;
    def.bodyB = self;
    // Starting at the real target would attach the joint to the wrong spot on the body. Configure
    // moves the target to target_ once the joint exists.
    def.target = anchorWorld;  // Box2D fixes the body's anchor under the first target
    def.maxForce = std::max(maxForce_, 0.0f);
    def.collideConnected = enableCollision();
    if (autoConfigureTarget_) target_ = FromB2(anchorWorld);
    return scene.CreateJoint(def, owner());
}

void TargetJoint2D::Configure() {
    auto* joint = static_cast<b2MouseJoint*>(GetJoint());
    if (joint == nullptr) return;
    joint->SetTarget(ToB2(target_));
    // Zero or less means as stiff as the step allows.
    float hertz = frequency_ > 0.0f ? frequency_ : 0.5f * stepRate();
    float stiffness = 0.0f;
    float damping = 0.0f;
    // Converts a frequency into stiffness and damping using the bodies' masses at this moment. The
    // ground has no mass, so this body's mass is used. With a 0.02 s step, a frequency of 0
    // becomes 25 Hz, half the step rate.
    b2LinearStiffness(stiffness, damping, hertz, std::max(dampingRatio_, 0.0f), joint->GetBodyA(),
                      joint->GetBodyB());
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
    joint->SetMaxForce(std::max(maxForce_, 0.0f));
}

// Before the joint exists an auto-configured target has not been captured, so this reports the
// point it would take now.
Vector2 TargetJoint2D::target() const {
    if (!hasJoint() && autoConfigureTarget_) return worldAnchor();
    return target_;
}

void TargetJoint2D::setTarget(Vector2 value) {
    // Otherwise the next Create would overwrite the chosen target with the anchor's position.
    autoConfigureTarget_ = false;
    target_ = value;
    if (auto* joint = static_cast<b2MouseJoint*>(GetJoint())) joint->SetTarget(ToB2(value));
}

void TargetJoint2D::setAutoConfigureTarget(bool value) {
    autoConfigureTarget_ = value;
}

void TargetJoint2D::setMaxForce(float value) {
    maxForce_ = value;
    Configure();
}

void TargetJoint2D::setDampingRatio(float value) {
    dampingRatio_ = value;
    Configure();
}

void TargetJoint2D::setFrequency(float value) {
    frequency_ = value;
    Configure();
}

// ---- SpringJoint2D ----

void SpringJoint2D::Reflect(TypeBuilder<SpringJoint2D>& t) {
    t.field("distance", &SpringJoint2D::distance_)
        .field("autoConfigureDistance", &SpringJoint2D::autoConfigureDistance_)
        .field("frequency", &SpringJoint2D::frequency_)
        .field("dampingRatio", &SpringJoint2D::dampingRatio_);
}

JointHandle2D SpringJoint2D::Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) {
    return CreateDistanceJoint(scene, self, other, autoConfigureDistance_, distance_);
}

// A positive frequency gives a spring that pulls towards length and may stretch without limit.
// Zero or less sets minimum and maximum to the same length, which Box2D solves as a rigid rod.
void SpringJoint2D::Configure() {
    auto* joint = static_cast<b2DistanceJoint*>(GetJoint());
    if (joint == nullptr) return;
    const float length = std::max(distance_, kMinLength);
    if (frequency_ > 0.0f) {
        float stiffness = 0.0f;
        float damping = 0.0f;
        // Stiffness grows with the square of the frequency: for an effective mass of 2 kg at 1 Hz
        // it is 2 * (2 * pi)^2, about 79 N/m.
        b2LinearStiffness(stiffness, damping, frequency_, std::max(dampingRatio_, 0.0f),
                          joint->GetBodyA(), joint->GetBodyB());
        ConfigureLength(joint, length, kMinLength, FLT_MAX, stiffness, damping);
    } else {
        ConfigureLength(joint, length, length, length, 0.0f, 0.0f);
    }
}

void SpringJoint2D::setDistance(float value) {
    // Keeps a later recreation from measuring the gap and replacing the chosen distance.
    autoConfigureDistance_ = false;
    distance_ = value;
    Configure();
}

void SpringJoint2D::setAutoConfigureDistance(bool value) {
    autoConfigureDistance_ = value;
}

void SpringJoint2D::setFrequency(float value) {
    frequency_ = value;
    Configure();
}

void SpringJoint2D::setDampingRatio(float value) {
    dampingRatio_ = value;
    Configure();
}

// ---- DistanceJoint2D ----

void DistanceJoint2D::Reflect(TypeBuilder<DistanceJoint2D>& t) {
    t.field("distance", &DistanceJoint2D::distance_)
        .field("autoConfigureDistance", &DistanceJoint2D::autoConfigureDistance_)
        .field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly_);
}

JointHandle2D DistanceJoint2D::Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) {
    return CreateDistanceJoint(scene, self, other, autoConfigureDistance_, distance_);
}

void DistanceJoint2D::Configure() {
    auto* joint = static_cast<b2DistanceJoint*>(GetJoint());
    if (joint == nullptr) return;
    const float length = std::max(distance_, kMinLength);
    // With maxDistanceOnly the joint acts as a rope: the bodies move freely between kMinLength and
    // length, because zero stiffness adds no pull inside the range. Otherwise both limits are
    // equal and the gap is held in both directions.
    ConfigureLength(joint, length, maxDistanceOnly_ ? kMinLength : length, length, 0.0f, 0.0f);
}

void DistanceJoint2D::setDistance(float value) {
    autoConfigureDistance_ = false;
    distance_ = value;
    Configure();
}

void DistanceJoint2D::setAutoConfigureDistance(bool value) {
    autoConfigureDistance_ = value;
}

void DistanceJoint2D::setMaxDistanceOnly(bool value) {
    maxDistanceOnly_ = value;
    Configure();
}

// ---- FixedJoint2D ----

void FixedJoint2D::Reflect(TypeBuilder<FixedJoint2D>& t) {
    t.field("dampingRatio", &FixedJoint2D::dampingRatio_)
        .field("frequency", &FixedJoint2D::frequency_);
}

JointHandle2D FixedJoint2D::Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) {
    b2WeldJointDef def;
    def.bodyA = self;
    def.bodyB = other;
    def.localAnchorA = LocalAnchor(self);
    def.localAnchorB = LocalConnectedAnchor(self, other);
    // The angle between the bodies at creation becomes the one to hold, so the joint does not
    // twist them when it appears. Recreating it adopts whatever angle they have by then.
    def.referenceAngle = other->GetAngle() - self->GetAngle();
    def.collideConnected = enableCollision();
    return scene.CreateJoint(def, owner());
}

void FixedJoint2D::Configure() {
    auto* joint = static_cast<b2WeldJoint*>(GetJoint());
    if (joint == nullptr) return;
    float stiffness = 0.0f;  // Box2D's weld is rigid at zero stiffness
    float damping = 0.0f;
    if (frequency_ > 0.0f) {
        // Angular stiffness depends on rotational inertia rather than mass. In Box2D's weld the
        // spring softens the rotation, while the anchor points stay rigidly joined.
        b2AngularStiffness(stiffness, damping, frequency_, std::max(dampingRatio_, 0.0f),
                           joint->GetBodyA(), joint->GetBodyB());
    }
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void FixedJoint2D::setDampingRatio(float value) {
    dampingRatio_ = value;
    Configure();
}

void FixedJoint2D::setFrequency(float value) {
    frequency_ = value;
    Configure();
}

// ---- HingeJoint2D ----

void HingeJoint2D::Reflect(TypeBuilder<HingeJoint2D>& t) {
    t.field("useMotor", &HingeJoint2D::useMotor_)
        .field("motor", &HingeJoint2D::motor_)
        .field("useLimits", &HingeJoint2D::useLimits_)
        .field("limits", &HingeJoint2D::limits_);
}

JointHandle2D HingeJoint2D::Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) {
    // The connected body is A, so angles and the motor turn this body relative to it.
    b2RevoluteJointDef def;
    def.bodyA = other;
    def.bodyB = self;
    def.localAnchorB = LocalAnchor(self);
    def.localAnchorA = LocalConnectedAnchor(self, other);
    // Makes the joint angle 0 in the pose at creation, so limits are measured from there. Any
    // setter that calls Recreate moves this zero to the current pose.
    def.referenceAngle = self->GetAngle() - other->GetAngle();
    def.collideConnected = enableCollision();
    return scene.CreateJoint(def, owner());
}

void HingeJoint2D::Configure() {
    auto* joint = static_cast<b2RevoluteJoint*>(GetJoint());
    if (joint == nullptr) return;
    joint->EnableMotor(useMotor_);
    // Motor settings are in degrees per second and Box2D wants radians: 90 becomes about 1.571.
    joint->SetMotorSpeed(motor_.motorSpeed * kDegToRad);
    joint->SetMaxMotorTorque(std::max(motor_.maxMotorTorque, 0.0f));
    joint->EnableLimit(useLimits_);
    // Box2D requires lower <= upper. A reversed pair such as min 30, max 10 becomes 30 to 30,
    // which locks the hinge at 30 degrees while limits are on.
    joint->SetLimits(limits_.min * kDegToRad, std::max(limits_.min, limits_.max) * kDegToRad);
}

void HingeJoint2D::setUseMotor(bool value) {
    useMotor_ = value;
    Configure();
}

void HingeJoint2D::setMotor(JointMotor2D value) {
    motor_ = value;
    Configure();
}

void HingeJoint2D::setUseLimits(bool value) {
    useLimits_ = value;
    Configure();
}

void HingeJoint2D::setLimits(JointAngleLimits2D value) {
    limits_ = value;
    Configure();
}

// Degrees turned relative to the connected body since the joint was made. Returns 0 without a
// joint, which looks the same as an unturned hinge.
float HingeJoint2D::jointAngle() const {
    auto* joint = static_cast<b2RevoluteJoint*>(GetJoint());
    return joint != nullptr ? joint->GetJointAngle() * kRadToDeg : 0.0f;
}

float HingeJoint2D::jointSpeed() const {
    auto* joint = static_cast<b2RevoluteJoint*>(GetJoint());
    return joint != nullptr ? joint->GetJointSpeed() * kRadToDeg : 0.0f;
}

// ---- SliderJoint2D ----

void SliderJoint2D::Reflect(TypeBuilder<SliderJoint2D>& t) {
    t.field("angle", &SliderJoint2D::angle_)
        .field("useLimits", &SliderJoint2D::useLimits_)
        .field("limits", &SliderJoint2D::limits_)
        .field("useMotor", &SliderJoint2D::useMotor_)
        .field("motor", &SliderJoint2D::motor_);
}

JointHandle2D SliderJoint2D::Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) {
    b2PrismaticJointDef def;
    def.bodyA = other;
    def.bodyB = self;
    def.localAnchorB = LocalAnchor(self);
    def.localAnchorA = LocalConnectedAnchor(self, other);
    // The slide angle is relative to this body, but Box2D wants the axis in body A's frame, and A
    // is the connected body. With this body at 30 degrees and angle_ at 60, the world direction is
    // (0, 1); if the connected body is turned 90 degrees, the local axis is (1, 0). The axis then
    // turns with the connected body.
    const float worldAngle = self->GetAngle() + angle_ * kDegToRad;
    def.localAxisA = other->GetLocalVector({std::cos(worldAngle), std::sin(worldAngle)});
    def.localAxisA.Normalize();
    def.referenceAngle = self->GetAngle() - other->GetAngle();
    def.collideConnected = enableCollision();
    return scene.CreateJoint(def, owner());
}

void SliderJoint2D::Configure() {
    auto* joint = static_cast<b2PrismaticJoint*>(GetJoint());
    if (joint == nullptr) return;
    joint->EnableLimit(useLimits_);
    // Limits are distances along the axis, so no unit conversion is needed. A maximum below the
    // minimum is raised to it, since Box2D requires lower <= upper.
    joint->SetLimits(limits_.min, std::max(limits_.min, limits_.max));
    joint->EnableMotor(useMotor_);
    joint->SetMotorSpeed(motor_.motorSpeed);
    // The shared motor struct is read differently here than in the hinge: motorSpeed is a linear
    // speed and maxMotorTorque caps a force.
    joint->SetMaxMotorForce(std::max(motor_.maxMotorTorque, 0.0f));
}

void SliderJoint2D::setAngle(float degrees) {
    if (angle_ == degrees) return;
    angle_ = degrees;
    // The axis is fixed in the joint definition, so a new angle needs a new joint.
    Recreate();
}

void SliderJoint2D::setUseLimits(bool value) {
    useLimits_ = value;
    Configure();
}

void SliderJoint2D::setLimits(JointTranslationLimits2D value) {
    limits_ = value;
    Configure();
}

void SliderJoint2D::setUseMotor(bool value) {
    useMotor_ = value;
    Configure();
}

void SliderJoint2D::setMotor(JointMotor2D value) {
    motor_ = value;
    Configure();
}

// Distance along the axis from the connected anchor to this body's anchor, negative on the far
// side, and 0 when there is no joint.
float SliderJoint2D::jointTranslation() const {
    auto* joint = static_cast<b2PrismaticJoint*>(GetJoint());
    return joint != nullptr ? joint->GetJointTranslation() : 0.0f;
}

}  // namespace tug
