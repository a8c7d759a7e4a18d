#pragma once
// 2D joints between the Rigidbody2D on the joint's object and a connected Rigidbody2D (or a
// fixed point in the world when there is none). The joint exists while the component is
// enabled, its object active and both bodies exist; settings changed meanwhile apply at once.
//
// Anchors are in the local space of their object (scaled with it); with no connected body the
// connected anchor is a world point. A joint whose reaction goes over breakForce (N) or
// breakTorque (N m) after a step breaks: its object gets OnJointBreak2D(joint), then the
// component is destroyed at the end of the frame.
#include <limits>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_scene.h"

namespace tug {

class Physics2DSystem;
class Rigidbody2D;

class Joint2D : public Component {
  public:
    ~Joint2D() override;
    static void Reflect(TypeBuilder<Joint2D>& t);

    /// The other body; null holds the joint to the world.
    Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(Rigidbody2D* body);
    /// Point on this object, local units.
    Vector2 anchor() const { return anchor_; }
    void setAnchor(Vector2 value);
    /// Point on the connected object (local units), or in the world when there is none.
    Vector2 connectedAnchor() const { return connectedAnchor_; }
    /// Setting it turns autoConfigureConnectedAnchor off.
    void setConnectedAnchor(Vector2 value);
    /// When on, the connected anchor is put where the anchor is each time the joint is made.
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void setAutoConfigureConnectedAnchor(bool value);
    /// Newtons; infinity never breaks.
    float breakForce() const { return breakForce_; }
    void setBreakForce(float value);
    /// Newton-metres; infinity never breaks.
    float breakTorque() const { return breakTorque_; }
    void setBreakTorque(float value);
    /// Whether the two joined bodies still collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool value);

    /// Force (N) and torque (N m) the joint applied over the last step.
    Vector2 reactionForce() const;
    float reactionTorque() const;
    /// True while the Box2D joint exists.
    bool hasJoint() const { return GetJoint() != nullptr; }
    /// The Box2D joint, or null. Transient: do not store.
    b2Joint* GetJoint() const;

  protected:
    Joint2D() = default;
    void OnEnable() override;
    void OnDisable() override;
    /// Fills the Box2D definition for bodies `self` (this object's) and `other` and creates it.
    virtual JointHandle2D Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) = 0;
    /// Applies the settings Box2D can change on a live joint (after Create and on each change).
    virtual void Configure() {}
    /// Remakes the joint (after a change Box2D cannot take on a live joint).
    void Recreate();
    /// World position of the anchor, and of the connected anchor.
    Vector2 worldAnchor() const;
    Vector2 worldConnectedAnchor() const;
    /// Body-local points of both anchors (scaled), configuring the connected one when asked.
    b2Vec2 LocalAnchor(b2Body* self) const;
    b2Vec2 LocalConnectedAnchor(b2Body* self, b2Body* other);
    PhysicsOwner2D owner() { return PhysicsOwner2D::Of<Joint2D>(this); }
    float stepRate() const;
    /// A Box2D distance joint between the anchors (spring and distance joints are both one);
    /// with `autoConfigure` the anchors' distance now becomes `distance` first.
    JointHandle2D CreateDistanceJoint(PhysicsScene2D& scene, b2Body* self, b2Body* other,
                                      bool autoConfigure, float& distance);

  private:
    friend class Physics2DSystem;
    friend class Rigidbody2D;
    PhysicsScene2D* scenePtr() const;
    /// Makes the joint when both bodies exist; quietly waits otherwise.
    void TryCreate();
    void DestroyJoint();
    bool Wanted() const { return enabledInPhysics_ && !broken_; }

    Ref<Rigidbody2D> connectedBody_;
    Vector2 anchor_{};
    Vector2 connectedAnchor_{};
    bool autoConfigureConnectedAnchor_ = true;
    float breakForce_ = std::numeric_limits<float>::infinity();
    float breakTorque_ = std::numeric_limits<float>::infinity();
    bool enableCollision_ = false;

    Physics2DSystem* system_ = nullptr;
    JointHandle2D joint_;
    bool enabledInPhysics_ = false;
    bool broken_ = false;
    Vector2 lastForce_{};
    float lastTorque_ = 0.0f;
    int systemIndex_ = -1;
};

/// Pulls the anchor toward a world target with a spring (the finger-drag joint).
class TargetJoint2D final : public Joint2D {
  public:
    static void Reflect(TypeBuilder<TargetJoint2D>& t);
    /// World point. Setting it turns autoConfigureTarget off.
    Vector2 target() const;
    void setTarget(Vector2 value);
    /// When on, the target is put where the anchor is each time the joint is made.
    bool autoConfigureTarget() const { return autoConfigureTarget_; }
    void setAutoConfigureTarget(bool value);
    /// Newtons.
    float maxForce() const { return maxForce_; }
    void setMaxForce(float value);
    float dampingRatio() const { return dampingRatio_; }
    void setDampingRatio(float value);
    /// Hertz; 0 or less is taken as very stiff.
    float frequency() const { return frequency_; }
    void setFrequency(float value);

  protected:
    JointHandle2D Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) override;

  private:
    void Configure() override;
    Vector2 target_{};
    bool autoConfigureTarget_ = true;
    float maxForce_ = 1000.0f;
    float dampingRatio_ = 1.0f;
    float frequency_ = 5.0f;
};

/// A spring between the two anchors with a rest `distance`.
class SpringJoint2D final : public Joint2D {
  public:
    static void Reflect(TypeBuilder<SpringJoint2D>& t);
    /// Metres. Setting it turns autoConfigureDistance off.
    float distance() const { return distance_; }
    void setDistance(float value);
    /// When on, the distance is the anchors' distance each time the joint is made.
    bool autoConfigureDistance() const { return autoConfigureDistance_; }
    void setAutoConfigureDistance(bool value);
    /// Hertz; 0 makes the spring rigid.
    float frequency() const { return frequency_; }
    void setFrequency(float value);
    float dampingRatio() const { return dampingRatio_; }
    void setDampingRatio(float value);

  protected:
    JointHandle2D Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) override;

  private:
    void Configure() override;
    float distance_ = 1.0f;
    bool autoConfigureDistance_ = true;
    float frequency_ = 1.0f;
    float dampingRatio_ = 0.0f;
};

/// Keeps the anchors `distance` apart (rigid), or at most that far (maxDistanceOnly: a rope).
class DistanceJoint2D final : public Joint2D {
  public:
    static void Reflect(TypeBuilder<DistanceJoint2D>& t);
    float distance() const { return distance_; }
    void setDistance(float value);
    bool autoConfigureDistance() const { return autoConfigureDistance_; }
    void setAutoConfigureDistance(bool value);
    bool maxDistanceOnly() const { return maxDistanceOnly_; }
    void setMaxDistanceOnly(bool value);

  protected:
    JointHandle2D Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) override;

  private:
    void Configure() override;
    float distance_ = 1.0f;
    bool autoConfigureDistance_ = true;
    bool maxDistanceOnly_ = false;
};

/// Holds the two bodies in their relative pose, springy when frequency is above 0.
class FixedJoint2D final : public Joint2D {
  public:
    static void Reflect(TypeBuilder<FixedJoint2D>& t);
    float dampingRatio() const { return dampingRatio_; }
    void setDampingRatio(float value);
    /// Hertz; 0 is rigid.
    float frequency() const { return frequency_; }
    void setFrequency(float value);

  protected:
    JointHandle2D Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) override;

  private:
    void Configure() override;
    float dampingRatio_ = 0.0f;
    float frequency_ = 0.0f;
};

/// Lets this body turn about the anchor; angles relative to the pose when the joint was made.
class HingeJoint2D final : public Joint2D {
  public:
    static void Reflect(TypeBuilder<HingeJoint2D>& t);
    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool value);
    JointMotor2D motor() const { return motor_; }
    void setMotor(JointMotor2D value);
    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool value);
    JointAngleLimits2D limits() const { return limits_; }
    void setLimits(JointAngleLimits2D value);
    /// Degrees this body has turned relative to the connected one since the joint was made.
    float jointAngle() const;
    /// Degrees per second.
    float jointSpeed() const;

  protected:
    JointHandle2D Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) override;

  private:
    void Configure() override;
    bool useMotor_ = false;
    JointMotor2D motor_{};
    bool useLimits_ = false;
    JointAngleLimits2D limits_{};
};

/// Lets this body slide along a line through the anchor at `angle` degrees (in this object's
/// space when the joint is made) relative to the connected body, without turning.
class SliderJoint2D final : public Joint2D {
  public:
    static void Reflect(TypeBuilder<SliderJoint2D>& t);
    float angle() const { return angle_; }
    void setAngle(float degrees);
    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool value);
    JointTranslationLimits2D limits() const { return limits_; }
    void setLimits(JointTranslationLimits2D value);
    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool value);
    /// motorSpeed in metres per second; maxMotorTorque is the largest force, newtons.
    JointMotor2D motor() const { return motor_; }
    void setMotor(JointMotor2D value);
    /// Metres along the line from where the joint was made.
    float jointTranslation() const;

  protected:
    JointHandle2D Create(PhysicsScene2D& scene, b2Body* self, b2Body* other) override;

  private:
    void Configure() override;
    float angle_ = 0.0f;
    bool useLimits_ = false;
    JointTranslationLimits2D limits_{};
    bool useMotor_ = false;
    JointMotor2D motor_{};
};

}  // namespace tug
