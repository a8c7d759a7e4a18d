#pragma once
// Rigidbody2D: puts its object under 2D physics. The body exists while the component is enabled
// and its object active; colliders on the object and its children (down to the next
// Rigidbody2D) are its shapes. Its pose is taken from the Transform when the Transform was
// changed by anything but physics, and written back to the Transform after each step.
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_scene.h"

namespace tug {

class Physics2DSystem;

class Rigidbody2D : public Component {
  public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;
    static void Reflect(TypeBuilder<Rigidbody2D>& t);

    // ---- settings (kept while there is no body, applied when it is made) ----
    RigidbodyType2D bodyType() const { return bodyType_; }
    void setBodyType(RigidbodyType2D type);
    /// Kilograms. Used unless useAutoMass, in which case the colliders' densities decide.
    float mass() const;
    void setMass(float kilograms);
    bool useAutoMass() const { return useAutoMass_; }
    void setUseAutoMass(bool value);
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    /// Linear damping (per second).
    float drag() const { return drag_; }
    void setDrag(float value);
    /// Angular damping (per second).
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float value);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool value);
    /// False takes the body out of the simulation (no contacts, no motion) without losing it.
    bool simulated() const { return simulated_; }
    void setSimulated(bool value);
    /// Continuous collision against other moving bodies (for fast small objects).
    bool continuous() const { return continuous_; }
    void setContinuous(bool value);

    // ---- state ----
    /// Metres per second.
    Vector2 velocity() const;
    void setVelocity(Vector2 value);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    /// World position of the body's origin, metres.
    Vector2 position() const;
    /// Teleports the body (and its Transform) at once.
    void setPosition(Vector2 value);
    /// Degrees, counter-clockwise.
    float rotation() const;
    void setRotation(float degrees);
    Vector2 worldCenterOfMass() const;
    /// Moves the body to `position` during the next step, pushing what it meets on the way.
    void MovePosition(Vector2 position);
    /// Turns the body to `degrees` during the next step.
    void MoveRotation(float degrees);

    // ---- forces ----
    /// Newtons at the centre of mass (Force), or newton-seconds at once (Impulse).
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    /// The same, applied at a world point (so it can also turn the body).
    void AddForceAtPosition(Vector2 force, Vector2 position, ForceMode2D mode = ForceMode2D::Force);
    /// Newton-metres (Force) or newton-metre-seconds (Impulse), counter-clockwise.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    void WakeUp();
    void Sleep();
    /// True while Box2D has put the body to sleep, and while there is no body at all.
    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    /// True while the body exists in the physics world.
    bool hasBody() const { return body_.generation != 0 && scenePtr() != nullptr; }

    /// The Box2D body, or null. Transient: do not store.
    b2Body* body() const;
    BodyHandle2D handle() const { return body_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Collider2D;
    friend class Joint2D;
    friend class Physics2DSystem;

    PhysicsScene2D* scenePtr() const;
    void CreateBody();
    void DestroyBody();
    /// Sets the mass data from mass_ (or the densities) after the shapes changed.
    void UpdateMass();
    /// Before the step: follows Transform changes made outside physics; starts a pending move.
    void SyncFromTransform(float dt);
    /// After the step: ends a pending move; writes the pose to the Transform if it changed.
    void WriteToTransform();
    /// True when the Transform's parent chain is the identity (or there is none), so world
    /// and local coordinates are the same; remembered while the parent does not change.
    bool ParentIsIdentity(const Transform& t);
    void Attach(Collider2D* collider);
    void Detach(Collider2D* collider);

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1.0f;
    bool useAutoMass_ = false;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    bool simulated_ = true;
    bool continuous_ = false;

    // Values set while there is no body.
    Vector2 velocity_{};
    float angularVelocity_ = 0.0f;

    Physics2DSystem* system_ = nullptr;
    BodyHandle2D body_;
    std::vector<Collider2D*> colliders_;  // attached, in attach order
    unsigned syncedVersion_ = 0;          // Transform version last read or written
    Vector3 syncedScale_{1, 1, 1};        // lossy scale the shapes were built with
    b2Vec2 writtenPosition_{};            // pose last written to the Transform
    float writtenAngle_ = 0.0f;
    bool moving_ = false;  // MovePosition/MoveRotation pending or under way
    bool movePending_ = false;
    bool moveRotationPending_ = false;
    Vector2 moveTarget_{};
    float moveAngle_ = 0.0f;  // radians
    b2Vec2 savedVelocity_{};
    float savedAngularVelocity_ = 0.0f;
    int systemIndex_ = -1;
    const Transform* frameParent_ = nullptr;  // parent whose chain was last checked
    unsigned frameVersion_ = 0;               // its version then
    bool frameChecked_ = false;
    bool frameIdentity_ = false;
};

}  // namespace tug
