#pragma once
// Two triangles that make an axis-aligned rectangle, found in a triangle list, so a backend can
// draw them another way that gives the same pixels (a blit, a fill).
#include <cstddef>
#include <span>

#include "engine/render/render_types.h"

namespace tug {

struct AxisQuad {
    // Vertex indices of the corners (screen y down: top is the smaller y).
    int topLeft = -1;
    int topRight = -1;
    int bottomRight = -1;
    int bottomLeft = -1;
    /// True when the triangles meet along top-left to bottom-right.
    bool mainDiagonal = false;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

/// True when the six indices at `tri` are two triangles that cover an axis-aligned rectangle
/// exactly once (four corners, meeting along one diagonal); fills `out`.
bool FindAxisQuad(std::span<const Vertex> vertices, const int* tri, AxisQuad& out);

/// The last pair of consecutive triangles in `indices` that paints the whole of `area` in one
/// opaque colour, drawn untextured: everything before it in the list is hidden under it.
/// Returns the index offset just after the pair (0 when there is none) and its colour.
std::size_t FindLastCover(std::span<const Vertex> vertices, std::span<const int> indices,
                          const PixelRect& area, Color32& color);

}  // namespace tug
