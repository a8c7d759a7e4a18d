#pragma once
// Where the primary pointer is in the world, through the main camera.
#include "engine/math/vector.h"

namespace tug {
class Transform;
}

namespace tug::drag_detail {

/// The pointer's world position (screen-to-world of the main camera at depth 0). False, leaving
/// `out` alone, when there is no main camera.
bool PointerWorldPosition(Vector3& out);
bool PointerWorldPosition(Vector2& out);

/// The scale of the level `object` sits in (its parent's world scale, 1 at the top): a level
/// shrunk to fit a narrow screen falls under gravity scaled as much, so forces that move its
/// objects are scaled the same way to move them as on the design screen.
float LevelScale(const Transform& object);

}  // namespace tug::drag_detail
