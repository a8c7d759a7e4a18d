#pragma once
// Camera: an orthographic view of the world, drawn into a rectangle of the screen.
//
// Its position and turn come from its transform; orthographicSize is half the view's height in
// world units; rect is the part of the screen it draws in, normalised to [0, 1] from the
// lower-left. Screen points are pixels from the lower-left with y up, as game code expects
// (Screen::width x Screen::height); z is the distance in front of the camera.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/render/ortho_projection.h"

namespace tug {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
  public:
    Camera();
    ~Camera() override;

    bool orthographic = true;  ///< perspective views are not drawn (one warning)
    float orthographicSize = 5.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// SolidColor (and Skybox) fill the viewport with backgroundColor first; Depth and Nothing
    /// draw over what earlier cameras left.
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Cameras draw in increasing depth.
    float depth = -1.0f;
    /// Layers (bit per GameObject layer) this camera draws.
    int cullingMask = -1;

    /// The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    /// Enabled cameras on active objects, in the order they were enabled. Transient.
    static const std::vector<Camera*>& allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

    /// The projection on a screen of the given size (pixels).
    OrthoProjection Projection(int screenWidth, int screenHeight) const;
    /// The projection on the current Screen.
    OrthoProjection Projection() const;

    Rect pixelRect() const { return Projection().pixelRect(); }
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const { return Projection().aspect(); }

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Camera>& t);

  private:
    bool listed_ = false;
};

}  // namespace tug
