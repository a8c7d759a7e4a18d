#pragma once
// Splitting outlines into the convex pieces Box2D can simulate (at most 8 corners each).
#include <box2d/box2d.h>

#include <vector>

#include "engine/math/vector.h"

namespace tug::physics_detail {

/// The convex hull of up to b2_maxPolygonVertices points, counter-clockwise, with points closer
/// than Box2D's weld distance merged. Returns the corner count, or 0 when the points do not
/// span a real area (fewer than 3 corners, or too flat) or make more corners than fit.
int ConvexHull(const Vector2* points, int count, b2Vec2 out[b2_maxPolygonVertices]);

/// Splits a simple outline (either winding, convex or not) into convex pieces of at most
/// `maxCorners` corners, counter-clockwise. False when the outline has no area.
bool ConvexPieces(const std::vector<Vector2>& outline, int maxCorners,
                  std::vector<std::vector<Vector2>>& pieces);

}  // namespace tug::physics_detail
