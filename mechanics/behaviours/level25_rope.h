#pragma once
// Level25Rope: a rope drawn every frame from an anchor to this object: point 0 at the anchor's
// world position, point 1 at this object's.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"

namespace tug {

class Level25Rope : public Component {
  public:
    static void Reflect(TypeBuilder<Level25Rope>& t);

    /// Where the rope is tied.
    Ref<Transform> anchorPoint;
    /// The line renderer on the same object, taken when created.
    Ref<LineRenderer> lineRenderer;

    void Awake() override;
    void Update() override;
};

}  // namespace tug
