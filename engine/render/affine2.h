#pragma once
// Affine2: a 2D affine transform (rotation, scale, skew, translation) for CPU tessellation.
#include <cmath>

#include "engine/math/vector.h"

namespace tug {

/// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static constexpr Affine2 Identity() { return {}; }
    static constexpr Affine2 Translation(Vector2 t) { return {1.0f, 0.0f, 0.0f, 1.0f, t.x, t.y}; }
    static constexpr Affine2 Scaling(Vector2 s) { return {s.x, 0.0f, 0.0f, s.y, 0.0f, 0.0f}; }
    /// Counter-clockwise rotation by `degrees` when y points up.
    static Affine2 Rotation(float degrees) {
        float r = degrees * Mathf::Deg2Rad;
        float cs = std::cos(r);
        float sn = std::sin(r);
        return {cs, sn, -sn, cs, 0.0f, 0.0f};
    }
    /// Scale, then rotate, then translate.
    static Affine2 TRS(Vector2 translation, float degrees, Vector2 scale) {
        return Translation(translation) * Rotation(degrees) * Scaling(scale);
    }

    /// The transform that applies `o` first, then this one.
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr Vector2 Apply(Vector2 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    /// Applies the linear part only (directions, sizes).
    constexpr Vector2 ApplyVector(Vector2 v) const {
        return {a * v.x + c * v.y, b * v.x + d * v.y};
    }
    constexpr float determinant() const { return a * d - b * c; }
    /// How much the transform enlarges lengths on average: sqrt(|determinant|).
    float uniformScale() const { return std::sqrt(std::fabs(determinant())); }
    /// The inverse; the identity when the transform is singular.
    Affine2 Inverse() const {
        float det = determinant();
        if (std::fabs(det) < 1e-12f) return Identity();
        float inv = 1.0f / det;
        Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0.0f, 0.0f};
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    constexpr bool operator==(const Affine2&) const = default;
};

}  // namespace tug
