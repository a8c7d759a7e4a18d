#pragma once
// OrthoProjection: the numbers behind an orthographic camera, apart from any component.
//
// Screen points are pixels with the origin at the lower-left and y up (as game code expects);
// viewport points are normalised to the camera's own rectangle ([0, 1] inside it); a point's z
// is its distance in front of the camera along the camera's forward axis. The device draws in
// output pixels from the top-left, y down: WorldToPixels maps straight to those.
#include "engine/math/vector.h"
#include "engine/render/affine2.h"
#include "engine/render/render_types.h"

namespace tug {

struct OrthoProjection {
    Vector3 position{0.0f, 0.0f, -10.0f};   ///< camera position in world units
    Quaternion rotation{};                  ///< camera rotation (only z turns the picture)
    float orthographicSize = 5.0f;          ///< half the view height in world units
    Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};  ///< normalised rectangle of the screen it draws in
    int screenWidth = 1;
    int screenHeight = 1;

    /// The viewport clipped to the screen, in screen pixels from the lower-left.
    Rect pixelRect() const;
    /// Width over height of pixelRect (1 when it is empty).
    float aspect() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewportPoint) const;

    /// World x, y to output pixels (top-left origin, y down) for the device.
    Affine2 WorldToPixels() const;
    /// pixelRect in output pixels from the top-left, rounded to whole pixels, for SetViewport.
    PixelRect devicePixelRect() const;
};

}  // namespace tug
