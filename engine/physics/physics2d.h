#pragma once
// The 2D physics vocabulary the game codes against: body types, force modes, the collision
// message, joint motor and limit values, and the static queries (Physics2D).
//
// Units: metres, seconds, kilograms, newtons; angles of bodies and joints in degrees.
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/math/vector.h"

namespace tug {

class Collider2D;
class Rigidbody2D;
class Joint2D;
class GameObject;
class Transform;

enum class RigidbodyType2D : std::uint8_t { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D : std::uint8_t { Force = 0, Impulse = 1 };
enum class CapsuleDirection2D : std::uint8_t { Vertical = 0, Horizontal = 1 };

/// One point of a contact, as seen by the object receiving the message.
struct ContactPoint2D {
    Vector2 point{};                 ///< world position, metres
    Vector2 normal{};                ///< unit, pointing away from the other collider into this one
    Collider2D* collider = nullptr;  ///< the other collider
    Collider2D* otherCollider = nullptr;  ///< this object's collider
};

/// The message of OnCollisionEnter2D / OnCollisionExit2D. Transient: valid during the call only.
struct Collision2D {
    Collider2D* collider = nullptr;       ///< the other object's collider
    Collider2D* otherCollider = nullptr;  ///< this object's collider
    Rigidbody2D* rigidbody = nullptr;     ///< the other collider's body, or null when static
    Rigidbody2D* otherRigidbody = nullptr;
    GameObject* gameObject = nullptr;  ///< the other collider's object
    Transform* transform = nullptr;
    /// Velocity of the other body relative to this one at the first contact (m/s), taken when
    /// the contact began (before the solver pushed the bodies apart).
    Vector2 relativeVelocity{};
    int contactCount = 0;  ///< 1 or 2 on enter, 0 on exit
    ContactPoint2D contacts[2] = {};

    const ContactPoint2D& GetContact(int index) const { return contacts[index]; }
};

/// A hinge or slider motor: target speed (degrees per second for hinges, metres per second for
/// sliders) and the largest torque (N m) or force (N) it may use.
struct JointMotor2D {
    float motorSpeed = 0.0f;
    float maxMotorTorque = 10000.0f;
    bool operator==(const JointMotor2D&) const = default;
};

/// Hinge limits in degrees, relative to the angle at which the joint was made.
struct JointAngleLimits2D {
    float min = 0.0f;
    float max = 359.0f;
    bool operator==(const JointAngleLimits2D&) const = default;
};

/// Slider limits in metres along the slider's line.
struct JointTranslationLimits2D {
    float min = 0.0f;
    float max = 1.0f;
    bool operator==(const JointTranslationLimits2D&) const = default;
};

/// A hit of Physics2D::Raycast. Reads as false when nothing was hit.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Transform* transform = nullptr;
    Vector2 point{};
    Vector2 normal{};
    float distance = 0.0f;  ///< metres from the origin
    float fraction = 0.0f;  ///< of the ray's length
    explicit operator bool() const { return collider != nullptr; }
};

/// Static queries on the current World's physics.
class Physics2D {
  public:
    static constexpr int kAllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Vector2 gravity();
    static void setGravity(Vector2 value);
    /// Whether queries see trigger colliders (true by default).
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool value);

    /// The collider at `point` nearest the camera (lowest transform z; the newest on a tie),
    /// or null. Only objects whose layer is in `layerMask` count.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = kAllLayers);
    /// Every collider at `point`, nearest the camera first.
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = kAllLayers);
    /// The nearest collider along the ray within `distance` metres.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                int layerMask = kAllLayers);
    /// Every collider along the ray, nearest first.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                                float distance = kInfinity,
                                                int layerMask = kAllLayers);
};

/// Names every physics component type so the linker keeps their registrations; call once at
/// start-up in programs that load content by type name.
void RegisterPhysicsTypes();

// ---- data codecs for the joint values ----

template <>
struct FieldCodec<JointMotor2D> {
    static void Read(const nlohmann::json& j, JointMotor2D& out, LoadContext& ctx) {
        static const char* const keys[] = {"motorSpeed", "maxMotorTorque"};
        float v[2] = {out.motorSpeed, out.maxMotorTorque};
        detail::ReadComponents(j, v, 2, 2, keys, ctx,
                               "a motor {\"motorSpeed\", \"maxMotorTorque\"}");
        out = {v[0], v[1]};
    }
};

template <>
struct FieldCodec<JointAngleLimits2D> {
    static void Read(const nlohmann::json& j, JointAngleLimits2D& out, LoadContext& ctx) {
        static const char* const keys[] = {"min", "max"};
        float v[2] = {out.min, out.max};
        detail::ReadComponents(j, v, 2, 2, keys, ctx, "angle limits {\"min\", \"max\"}");
        if (v[0] > v[1]) ctx.Fail("angle limits: min is above max");
        out = {v[0], v[1]};
    }
};

template <>
struct FieldCodec<JointTranslationLimits2D> {
    static void Read(const nlohmann::json& j, JointTranslationLimits2D& out, LoadContext& ctx) {
        static const char* const keys[] = {"min", "max"};
        float v[2] = {out.min, out.max};
        detail::ReadComponents(j, v, 2, 2, keys, ctx, "translation limits {\"min\", \"max\"}");
        if (v[0] > v[1]) ctx.Fail("translation limits: min is above max");
        out = {v[0], v[1]};
    }
};

}  // namespace tug
