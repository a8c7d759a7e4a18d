#pragma once
// CameraAuto: letterboxes the gameplay camera on screens taller than 1:2 when created: the
// viewport becomes a band of the design aspect centred vertically, with empty bars above and
// below. Other screens keep the viewport as authored.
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

    void Awake() override;
};

}  // namespace tug
