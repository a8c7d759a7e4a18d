#pragma once
// Environment: walls in the visible area when created, with four invisible box colliders 0.2
// world units thick lying just outside the visible edges, so that nothing leaves the screen.
// Placed at the centre of the view.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"

namespace tug {

class Environment : public Component {
  public:
    /// Thickness of each wall, world units.
    static constexpr float kWallThickness = 0.2f;

    /// Half-extents of the view, world units.
    Vector2 screenSize{};

    void Awake() override;
};

}  // namespace tug
