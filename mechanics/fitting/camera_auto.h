#pragma once
// CameraAuto: letterboxes the gameplay camera on screens taller than 1:2 when created: the
// viewport becomes a band of the design aspect centred vertically, with empty bars above and
// below. Other screens keep the viewport as authored.
//
// The view it fits is kept when the screen changes size later (a desktop window resized): the
// viewport becomes the largest band of the fitted view's shape centred on the new screen, with
// bars above and below or at the sides, so the level stays whole and is never cut. Fit() fits
// afresh to the screen as it is now (done when the next level starts).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"

namespace tug {

class CameraAuto : public Component {
  public:
    static void Reflect(TypeBuilder<CameraAuto>& t);

    /// The camera to fit; the one on the same object when left empty.
    Ref<Camera> cameraGameplay;
    /// Half-height of the designed view, world units.
    float defaultOrthoSize = 5.0f;
    /// Design size in pixels.
    float referHeight = 1024.0f;
    float referWidth = 512.0f;
    /// Design aspect (referWidth / referHeight) and screen aspect, recomputed when created.
    float ratio = 0.5f;
    float ratio1 = 0.5f;
    /// Declared for the game view; nothing uses it.
    static inline Rect gameView{};

    /// Fits the camera to the screen as it is now.
    void Fit();
    /// Width over height of the view as fitted (what a resize keeps).
    float fittedAspect() const { return fittedAspect_; }

    void Awake() override;
    void LateUpdate() override;

  private:
    /// Sets the viewport to the fitted view's shape, centred on the screen as it is now.
    void Letterbox();

    float fittedAspect_ = 0.5f;
    Rect authoredRect_{0.0f, 0.0f, 1.0f, 1.0f};
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

}  // namespace tug
