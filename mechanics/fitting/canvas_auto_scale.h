#pragma once
// CanvasAutoScale: when created, binds its canvas to the main camera (screen space with a camera,
// sorting layer "UI") and makes screens taller than 1:2 scale the interface by their width, and
// screens wider than 9:16 by their height (as the level is), so that the interface never grows
// over the level.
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

    /// Height over width of the design screen (16:9); wider screens scale by height.
    static constexpr float kWideTallness = 16.0f / 9.0f;

    /// Fits to the screen as it is now, from the authored weight.
    void Fit();

    void Awake() override;

  private:
    float authoredWeight_ = 0.0f;
    bool authored_ = false;
};

}  // namespace tug
