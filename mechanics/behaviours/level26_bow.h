#pragma once
// Level26Bow: the bow string follows the arrow: every frame its line's point 1 is put at the
// arrow's world position; point 0 stays as authored.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"

namespace tug {

class Level26Bow : public Component {
  public:
    static void Reflect(TypeBuilder<Level26Bow>& t);

    /// The line renderer on the same object, taken when created.
    Ref<LineRenderer> lineRenderer;
    /// What the string's point 1 follows.
    Ref<Transform> bowTransform;

    void Awake() override;
    void Update() override;
};

}  // namespace tug
