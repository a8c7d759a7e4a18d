/*
 * Recognises two triangles that form an axis-aligned rectangle, and uses that to find the last
 * opaque, single-coloured pair covering an area. FindAxisQuad checks the distinct indices, then
 * the coordinates, then the shared diagonal. FindLastCover walks the list from its end and runs a
 * cheap bounds test before that full check. Both write their output parameter only on success.
 */
#include "engine/render/axis_quad.h"

#include <algorithm>

namespace tug {

bool FindAxisQuad(std::span<const Vertex> vertices, const int* tri, AxisQuad& out) {
    int corners[4];
    int count = 0;
    for (int i = 0; i < 6; ++i) {
        bool seen = false;
        for (int k = 0; k < count; ++k) seen = seen || corners[k] == tri[i];
        if (!seen) {
            // Corners are told apart by index, so separate vertices at the same position count as
            // different corners.
            if (count == 4) return false;
            corners[count++] = tri[i];
        }
    }
    if (count != 4) return false;
    float xs[2] = {vertices[corners[0]].position.x, 0.0f};
    float ys[2] = {vertices[corners[0]].position.y, 0.0f};
    bool hasX = false;
    bool hasY = false;
    for (int k = 1; k < 4; ++k) {
        Vector2 p = vertices[corners[k]].position;
        // The first x that differs from corner 0 becomes the second side, and a third value
        // rejects the shape. The comparison is exact, so even a slight tilt fails.
        if (p.x != xs[0]) {
            if (hasX && p.x != xs[1]) return false;
            xs[1] = p.x;
            hasX = true;
        }
        if (p.y != ys[0]) {
            if (hasY && p.y != ys[1]) return false;
            ys[1] = p.y;
            hasY = true;
        }
    }
    if (!hasX || !hasY) return false;
    AxisQuad quad;
    quad.left = std::min(xs[0], xs[1]);
    quad.right = std::max(xs[0], xs[1]);
    quad.top = std::min(ys[0], ys[1]);
    quad.bottom = std::max(ys[0], ys[1]);
    for (int k = 0; k < 4; ++k) {
        Vector2 p = vertices[corners[k]].position;
        int& slot = p.y == quad.top ? (p.x == quad.left ? quad.topLeft : quad.topRight)
                                    : (p.x == quad.left ? quad.bottomLeft : quad.bottomRight);
        // Corners at (0,0), (4,0), (4,0), (0,4) pass the coordinate test, but the second (4,0)
        // finds topRight already taken.
        if (slot != -1) return false;
        slot = corners[k];
    }
    // Only two triangles that meet along a diagonal cover the rectangle exactly once.
    int shared = 0;
    bool mainDiagonal = false;
    bool otherDiagonal = false;
    // With corners 0 to 3 clockwise from top-left, 0 1 2 and 0 2 3 share 0 and 2, which sets only
    // mainDiagonal. 0 1 2 and 0 1 3 share a side, which sets both flags and is refused.
    for (int i = 0; i < 3; ++i) {
        for (int k = 3; k < 6; ++k) {
            if (tri[i] != tri[k]) continue;
            ++shared;
            mainDiagonal = mainDiagonal || tri[i] == quad.topLeft || tri[i] == quad.bottomRight;
            otherDiagonal = otherDiagonal || tri[i] == quad.topRight || tri[i] == quad.bottomLeft;
        }
    }
    if (shared != 2 || mainDiagonal == otherDiagonal) return false;
    quad.mainDiagonal = mainDiagonal;
    out = quad;
    return true;
}

namespace {

// A cheap first test: a triangle of a covering pair reaches past every side of the area.
bool Spans(std::span<const Vertex> vertices, const int* tri, const PixelRect& area) {
    float x0 = vertices[tri[0]].position.x;
    float x1 = x0;
    float y0 = vertices[tri[0]].position.y;
    float y1 = y0;
    for (int i = 1; i < 3; ++i) {
        const Vector2 p = vertices[tri[i]].position;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return x0 <= static_cast<float>(area.x) && y0 <= static_cast<float>(area.y) &&
           x1 >= static_cast<float>(area.x + area.width) &&
           y1 >= static_cast<float>(area.y + area.height);
}

}  // namespace

std::size_t FindLastCover(std::span<const Vertex> vertices, std::span<const int> indices,
                          const PixelRect& area, Color32& color) {
    if (area.width <= 0 || area.height <= 0) return 0;
    // Steps back one triangle, not one pair, because a pair may start at any triangle: nine
    // indices test 3 to 8, then 0 to 5. Stopping below 6 also keeps the unsigned offset from
    // wrapping.
    for (std::size_t end = indices.size(); end >= 6; end -= 3) {
        const int* tri = indices.data() + end - 6;
        if (!Spans(vertices, tri, area) || !Spans(vertices, tri + 3, area)) continue;
        AxisQuad quad;
        if (!FindAxisQuad(vertices, tri, quad)) continue;
        const Color32 c = vertices[quad.topLeft].color;
        if (c.a != 255 || vertices[quad.topRight].color != c ||
            vertices[quad.bottomRight].color != c || vertices[quad.bottomLeft].color != c) {
            continue;
        }
        color = c;
        return end;
    }
    // Cannot be mistaken for a match, since a found pair ends at offset 6 or later.
    return 0;
}

}  // namespace tug
