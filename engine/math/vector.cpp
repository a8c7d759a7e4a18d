/*
 * Holds the longer maths: quaternion building, composition and interpolation, hex colour parsing
 * and two scalar helpers. Euler and eulerAngles form a pair that relies on one axis order, so a
 * change to the order in one must be mirrored in the other. The rotation code expects unit
 * quaternions.
 */
#include "engine/math/vector.h"

#include <cstdlib>
#include <cstring>

namespace tug {

Quaternion Quaternion::EulerZ(float degrees) {
    // Quaternions store the half angle: 90 degrees gives sin and cos of 45, so z and w are both
    // about 0.707.
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    auto axis = [](float deg, int which) {
        float half = deg * Mathf::Deg2Rad * 0.5f;
        Quaternion q{0.0f, 0.0f, 0.0f, std::cos(half)};
        float s = std::sin(half);
        if (which == 0) q.x = s;
        if (which == 1) q.y = s;
        if (which == 2) q.z = s;
        return q;
    };
    // z first, then x, then y: q = y * x * z
    return axis(yDeg, 1) * axis(xDeg, 0) * axis(zDeg, 2);
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Rotates without building a matrix. For 90 degrees about z and v = (1, 0, 0), t is (0, 1.414, 0),
// t * w adds (0, 1, 0) and the last cross product adds (-1, 0, 0), giving (0, 1, 0).
Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

Vector3 Quaternion::eulerAngles() const {
    auto wrap = [](float deg) {
        // fmod keeps the sign, so -450 becomes -90 and then 270.
        float d = std::fmod(deg, 360.0f);
        return d < 0.0f ? d + 360.0f : d;
    };
    // Inverse of Euler(): q = y * x * z.
    float sinX = 2.0f * (w * x - y * z);
    // Rounding can push sinX just past 1, where asin returns NaN, so it is pinned to a quarter
    // turn.
    float ex = std::fabs(sinX) >= 1.0f ? std::copysign(Mathf::PI / 2.0f, sinX) : std::asin(sinX);
    float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    return {wrap(ex * Mathf::Rad2Deg), wrap(ey * Mathf::Rad2Deg), wrap(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping b takes the shorter way round.
    if (dot < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float ka = 1.0f - t, kb = t;
    // Near-equal rotations keep the linear weights, because sin(theta) gets too close to zero to
    // divide by. The final normalisation restores unit length.
    if (dot < 0.9995f) {
        float theta = std::acos(dot);
        float s = std::sin(theta);
        ka = std::sin((1.0f - t) * theta) / s;
        kb = std::sin(t * theta) / s;
    }
    Quaternion q{a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb,
                 a.w * ka + b.w * kb};
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

bool Color::FromHex(const char* text, Color& out) {
    if (text == nullptr || text[0] != '#') return false;
    std::size_t len = std::strlen(text + 1);
    if (len != 6 && len != 8) return false;
    // Alpha starts at 255, so the six-digit form is opaque: "#FF8000" gives about (1, 0.502, 0,
    // 1).
    unsigned channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < len / 2; ++i) {
        char pair[3] = {text[1 + i * 2], text[2 + i * 2], 0};
        char* end = nullptr;
        unsigned long v = std::strtoul(pair, &end, 16);
        // The parse must consume both characters; "1G" stops after one and fails before out is
        // written.
        if (end != pair + 2) return false;
        channels[i] = static_cast<unsigned>(v);
    }
    out = {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
    return true;
}

namespace Mathf {
float MoveTowards(float current, float target, float maxDelta) {
    // Landing on the target prevents overshoot: with a step of 3 towards 10, 6 becomes 9 and 9
    // becomes 10.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
int RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}
}  // namespace Mathf

}  // namespace tug
