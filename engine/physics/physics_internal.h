#pragma once
// Helpers shared by the physics components; not part of the module's public face.
#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace tug::physics_detail {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

/// The z angle of a rotation, radians (the same angle eulerAngles().z gives in degrees).
inline float AngleZ(const Quaternion& q) {
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
}

/// Position (x, y) and z angle (radians) of a Transform in the world.
inline b2Transform PoseOf(const Transform& t) {
    Vector3 p = t.position();
    b2Transform pose;
    pose.Set({p.x, p.y}, AngleZ(t.rotation()));
    return pose;
}

/// Component-wise scale with a guard against zero (so dividing by it stays finite).
inline Vector2 SafeScale(const Transform& t) {
    Vector3 s = t.lossyScale();
    auto guard = [](float v) { return std::fabs(v) < 1e-6f ? (v < 0.0f ? -1e-6f : 1e-6f) : v; };
    return {guard(s.x), guard(s.y)};
}

}  // namespace tug::physics_detail
