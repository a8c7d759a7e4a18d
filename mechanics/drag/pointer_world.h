#pragma once
// Where the primary pointer is in the world, through the main camera.
#include "engine/math/vector.h"

namespace tug::drag_detail {

/// The pointer's world position (screen-to-world of the main camera at depth 0). False, leaving
/// `out` alone, when there is no main camera.
bool PointerWorldPosition(Vector3& out);
bool PointerWorldPosition(Vector2& out);

}  // namespace tug::drag_detail
