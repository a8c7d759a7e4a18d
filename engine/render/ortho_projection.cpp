/*
 * Converts points between world, viewport and screen space for an orthographic camera. The
 * viewport's pixel rectangle is the common base: the aspect ratio, the screen conversions and the
 * device matrix are all worked out from it on each call, so nothing is cached and changed fields
 * take effect at once. World to screen and back are chained through viewport space.
 */
#include "engine/render/ortho_projection.h"

#include <algorithm>
#include <cmath>

namespace tug {

Rect OrthoProjection::pixelRect() const {
    float x0 = Mathf::Clamp01(viewport.x);
    float y0 = Mathf::Clamp01(viewport.y);
    // Clamps the edges rather than the size: x 0.5 with width 0.75 ends at 1, leaving half the
    // screen. A negative width comes out as zero below.
    float x1 = Mathf::Clamp01(viewport.x + viewport.width);
    float y1 = Mathf::Clamp01(viewport.y + viewport.height);
    float w = static_cast<float>(screenWidth);
    float h = static_cast<float>(screenHeight);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

float OrthoProjection::aspect() const {
    Rect r = pixelRect();
    return r.width > 0.0f && r.height > 0.0f ? r.width / r.height : 1.0f;
}

Vector3 OrthoProjection::WorldToViewportPoint(Vector3 world) const {
    Vector3 local = rotation.inverse() * (world - position);
    float halfHeight = orthographicSize;
    float halfWidth = orthographicSize * aspect();
    // A zero size would divide by zero, so every point maps to the viewport's centre.
    if (halfHeight == 0.0f) return {0.5f, 0.5f, local.z};
    return {0.5f + 0.5f * local.x / halfWidth, 0.5f + 0.5f * local.y / halfHeight, local.z};
}

Vector3 OrthoProjection::ViewportToWorldPoint(Vector3 v) const {
    float halfHeight = orthographicSize;
    float halfWidth = orthographicSize * aspect();
    // Exact reverse of the forward mapping: with size 5, v.y 0.75 is 2.5 units above the centre.
    Vector3 local{(v.x - 0.5f) * 2.0f * halfWidth, (v.y - 0.5f) * 2.0f * halfHeight, v.z};
    return position + rotation * local;
}

Vector3 OrthoProjection::ScreenToViewportPoint(Vector3 screen) const {
    Rect r = pixelRect();
    return {r.width > 0.0f ? (screen.x - r.x) / r.width : 0.0f,
            r.height > 0.0f ? (screen.y - r.y) / r.height : 0.0f, screen.z};
}

Vector3 OrthoProjection::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 OrthoProjection::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 OrthoProjection::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Affine2 OrthoProjection::WorldToPixels() const {
    Rect r = pixelRect();
    // Pixels per world unit: 960 pixels high with size 5 gives 96. Width needs no scale of its own
    // because aspect() comes from the same rectangle.
    float scale = orthographicSize != 0.0f ? r.height / (2.0f * orthographicSize) : 0.0f;
    // The camera's turn about z (the only one that shows in 2D), undone.
    float angle = rotation.eulerAngles().z;
    // The translation applies first, so the turn happens about the camera and not the world
    // origin.
    Affine2 view = Affine2::Rotation(-angle) * Affine2::Translation({-position.x, -position.y});
    // Camera space (y up, centred) -> output pixels (y down, from the top-left).
    Affine2 toPixels{scale,
                     0.0f,
                     0.0f,
                     -scale,
                     r.x + 0.5f * r.width,
                     static_cast<float>(screenHeight) - (r.y + 0.5f * r.height)};
    return toPixels * view;
}

PixelRect OrthoProjection::devicePixelRect() const {
    Rect r = pixelRect();
    // Rounds edges, not sizes, so neighbouring viewports meet without a gap: a 101-pixel screen
    // split in half gives 0 to 51 and 51 to 101.
    int x0 = static_cast<int>(std::lround(r.x));
    int x1 = static_cast<int>(std::lround(r.x + r.width));
    int top = static_cast<int>(std::lround(static_cast<float>(screenHeight) - (r.y + r.height)));
    int bottom = static_cast<int>(std::lround(static_cast<float>(screenHeight) - r.y));
    return {x0, top, x1 - x0, bottom - top};
}

}  // namespace tug
