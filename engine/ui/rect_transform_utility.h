#pragma once
// Converting between screen pixels and UI rectangles.
//
// The canvas a rectangle belongs to already knows how it maps to the screen (overlay or through
// its camera), so the camera arguments are accepted for familiarity and not needed.
#include "engine/math/vector.h"

namespace tug {

class Camera;
class RectTransform;

namespace RectTransformUtility {
/// The point of `rect`'s local space (origin at its pivot) under `screenPoint` (pixels, y up).
/// False when the rectangle is not under an enabled canvas.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                        const Camera* camera, Vector2& localPoint);
/// True when `screenPoint` lies inside `rect` as shown on the screen.
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                  const Camera* camera = nullptr);
/// The on-screen box of `rect` in pixels (y up); empty when it is not under a canvas.
Rect ScreenRect(const RectTransform* rect);
/// `world` through `camera` in screen pixels (y up); x, y of `world` without a camera.
Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
}  // namespace RectTransformUtility

}  // namespace tug
