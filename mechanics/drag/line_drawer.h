#pragma once
// LineDrawer: the one shared guide line of the gameplay scene. Drags that do not spring back draw
// it from the grab point to the finger; goal detectors, level behaviours and the level flow switch
// it off with EnableLine(false) when a level ends.
#include "app/mono_singleton.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/render/line_renderer.h"

namespace tug {

class LineDrawer : public MonoSingleton<LineDrawer> {
  public:
    /// The line renderer on the same object, taken when the component is created.
    Ref<LineRenderer> lineRenderer;

    /// Point 0 = (start, z 0), point 1 = (end, z 0) in world units, then shows the line.
    void SetPoints(Vector2 startPoint, Vector2 endPoint);
    /// Shows or hides the line; its points stay as they are.
    void EnableLine(bool value);

  protected:
    /// Its own creation handler: it only takes the line renderer, so the first Get registers
    /// the instance.
    void Awake() override;
};

}  // namespace tug
