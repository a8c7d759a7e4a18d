/*
 * Provides plain value types whose operators return new values, mostly constexpr so they also work
 * in constant expressions. Float comparisons with == are exact; Mathf::Approximately is the
 * tolerant one. The Lerp functions of the vectors and Color extrapolate when t leaves [0, 1],
 * while Mathf::Lerp and Quaternion::Slerp clamp it. Angles are in degrees at the interface and
 * become radians inside through the Mathf constants.
 */
#pragma once
// Small value types shared by every engine module: vectors, quaternion, colours, rectangles.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tug {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    constexpr Vector2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector2&) const = default;

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough for comparing lengths when the limit is squared too.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const {
        float m = magnitude();
        // A vector of length 1e-5 or less gives zero, which avoids dividing by a vanishing length.
        // Callers can therefore get a result that is not unit length.
        return m > 1e-5f ? *this / m : zero();
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    // With t = 1.5 this goes half the distance past b; clamp t first if that is not wanted.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
};

// Allows the scalar on the left, which the member operator cannot offer.
constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // A Vector2 passes wherever a Vector3 is expected, with z set to 0. The way back is explicit
    // because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}  // NOLINT: implicit like the engine
    constexpr explicit operator Vector2() const { return {x, y}; }
    constexpr Vector2 xy() const { return {x, y}; }

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector3&) const = default;

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments matters: x cross y gives +z, and swapping them gives -z.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Multiplies component by component, unlike Dot, which sums the products into one number.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
};

constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    constexpr bool operator==(const Vector4&) const = default;
};

/// Rotation as a unit quaternion (x, y, z, w).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // With w at 1 and the rest at 0, a default-constructed quaternion is the identity rotation.
    float w = 1.0f;

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    /// Rotation about the z axis by `degrees` (counter-clockwise, as in 2D).
    static Quaternion EulerZ(float degrees);
    /// Rotation from Euler angles in degrees, applied z, then x, then y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    /// Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    // In a * b, b acts first and a second; swapping them generally gives another rotation.
    Quaternion operator*(const Quaternion& o) const;
    // Correct for unit quaternions only, as the length is not divided out.
    Vector3 operator*(Vector3 v) const;
    // This is the conjugate, which equals the inverse only at unit length.
    Quaternion inverse() const { return {-x, -y, -z, w}; }
    // Takes the shorter arc and returns a normalised result. A t at or below 0 gives the rotation
    // of a, possibly scaled to unit length.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    constexpr bool operator==(const Quaternion&) const = default;
};

// Declared early because Color::to32 returns it by value; the body of to32 has to come after the
// full definition.
struct Color32;

/// Linear RGBA colour with channels in [0, 1].
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    /// From "#RRGGBB" or "#RRGGBBAA"; returns false and leaves `out` alone when malformed.
    static bool FromHex(const char* text, Color& out);
    // Blends all four channels, alpha included. A t outside [0, 1] can push channels out of range,
    // and to32 then clamps them.
    static constexpr Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Multiplies alpha as well, so white leaves the other colour unchanged and two
    // half-transparent colours give an alpha of 0.25.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    Color32 to32() const;
};

/// 32-bit colour, four 8-bit channels.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    // Dividing by 255 maps 255 to exactly 1, and to32 rounds the result back to the same byte.
    constexpr Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

inline Color32 Color::to32() const {
    auto ch = [](float v) {
        // Clamping comes first, since a value outside 0 to 255 would not fit the byte. Rounding
        // goes to the nearest step: 0.5 becomes 127.5 and then 128, where truncation would give
        // 127.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {ch(r), ch(g), ch(b), ch(a)};
}

/// Axis-aligned rectangle: origin (x, y) at the lower-left, then width and height.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // All four edges count as inside, so a point on the shared edge of two touching rectangles is
    // in both. A negative width or height contains nothing.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Expects lo to be no greater than hi. A NaN fails both comparisons and is returned as it is.
constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// The tolerance is one millionth of the larger magnitude, but at least 1e-6 so that values near
// zero can match. For 1000 and 1000.0005 it is about 0.001, so they count as equal.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// Expects maxDelta to be zero or more; a negative one steps away from the target.
float MoveTowards(float current, float target, float maxDelta);
/// Rounds half to even (12.5 -> 12, 13.5 -> 14), as the platform's default rounding does.
int RoundToInt(float v);
}  // namespace Mathf

}  // namespace tug
