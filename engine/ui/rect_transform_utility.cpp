/*
 * Converts between screen points and a RectTransform's local space using the matrix from
 * UISystem::LocalToScreen. The hit test inverts that matrix and compares in local space, so
 * rotated rectangles are tested by their true shape, while ScreenRect maps the corners forward and
 * returns their bounding box.
 */
#include "engine/ui/rect_transform_utility.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"

namespace tug::RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                        const Camera* /*camera*/, Vector2& localPoint) {
    localPoint = {};
    if (rect == nullptr) return false;
    Affine2 toScreen;
    if (!UISystem::LocalToScreen(*rect, toScreen)) return false;
    // A rectangle scaled to zero on an axis has no inverse, so this fails with localPoint left at
    // zero.
    if (std::fabs(toScreen.determinant()) < 1e-12f) return false;
    localPoint = toScreen.Inverse().Apply(screenPoint);
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                  const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    return rect->rect().Contains(local);
}

Rect ScreenRect(const RectTransform* rect) {
    if (rect == nullptr) return {};
    Affine2 toScreen;
    if (!UISystem::LocalToScreen(*rect, toScreen)) return {};
    const Rect r = rect->rect();
    const Vector2 corners[4] = {toScreen.Apply({r.x, r.y}), toScreen.Apply({r.x, r.yMax()}),
                                toScreen.Apply({r.xMax(), r.yMax()}),
                                toScreen.Apply({r.xMax(), r.y})};
    // Rotation can make any corner the extreme one: a 2 by 2 square turned 45 degrees gives a box
    // about 2.83 wide.
    Vector2 lo = corners[0];
    Vector2 hi = corners[0];
    for (const Vector2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world) {
    // Without a camera, world x and y are taken as screen coordinates.
    if (camera == nullptr) return {world.x, world.y};
    const Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

}  // namespace tug::RectTransformUtility
