#pragma once
// Environment: walls in the visible area when created, with four invisible box colliders 0.2
// world units thick lying just outside the visible edges, so that nothing leaves the screen.
// Placed at the centre of the view.
//
// The walls never stand wider than the designed field (orthographic size x 9:16 by the
// orthographic size, in the level's own units): a level shrunk to fit a tall screen, or shown
// on a wide one, keeps the walls it was designed with and plays the same. They are fitted again
// at the level's first frame, once the level has been given its scale.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"

namespace tug {

class BoxCollider2D;

class Environment : public Component {
  public:
    /// Thickness of each wall, world units.
    static constexpr float kWallThickness = 0.2f;

    /// Width over height of the designed field.
    static constexpr float kDesignAspect = 0.5625f;

    /// Half-extents of the walled area in this object's units: the view's, at most the designed
    /// field's.
    Vector2 screenSize{};

    void Awake() override;
    void Start() override;

  private:
    /// Measures the view through the main camera and places the walls; false without a camera.
    bool FitWalls();

    std::vector<Ref<BoxCollider2D>> walls_;
};

}  // namespace tug
