#pragma once
// CanvasAutoScale: when created, binds its canvas to the main camera (screen space with a camera,
// sorting layer "UI") and makes screens taller than 1:2 scale the interface by their width.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"

namespace tug {

class CanvasAutoScale : public Component {
  public:
    static void Reflect(TypeBuilder<CanvasAutoScale>& t);

    /// Set in the scene; the ones on the same object when left empty.
    Ref<CanvasScaler> scaler;
    Ref<Canvas> canvas;

    void Awake() override;
};

}  // namespace tug
