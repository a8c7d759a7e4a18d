#pragma once
// The visible area of the main camera, as the screen-fitting components measure it.
#include "engine/math/vector.h"

namespace tug::fitting_detail {

/// Half the visible width and half the visible height in world units: half the distance between
/// the world points of screen pixels (0, 0) and (width, 0), and of (0, 0) and (0, height), both
/// through the main camera. False, leaving `out` alone, when there is no main camera.
bool VisibleHalfExtents(Vector2& out);

}  // namespace tug::fitting_detail
