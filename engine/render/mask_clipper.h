#pragma once
// MaskClipper: cuts triangles against convex mask shapes on the CPU, for sprite masks.
//
// The SDL renderer has no stencil buffer, so a sprite that is visible only inside (or only
// outside) its masks is cut to those parts before it is drawn. Masks are convex: each is the
// convex hull of its shape's outline in output pixels. Several masks act as one: "inside" keeps
// what lies in any of them, "outside" what lies in none. Colours and texture coordinates are
// interpolated along cut edges, so cut textured sprites stay aligned.
#include <span>
#include <vector>

#include "engine/render/render_types.h"

namespace tug {

class MaskClipper {
  public:
    /// Forgets the masks of the previous draw.
    void ClearMasks();
    /// Adds a mask: the convex hull of `points` (output pixels). Fewer than 3 distinct points
    /// add an empty mask.
    void AddMask(std::span<const Vector2> points);
    /// Adds the convex hull of a batch's vertices (a shape tessellated in output pixels).
    void AddMask(const GeometryBatch& shape) { AddMaskFromVertices(shape.vertices); }
    int maskCount() const { return static_cast<int>(masks_.size()); }

    /// Appends to `out` the parts of `in`'s triangles inside any mask (`inside`) or outside
    /// every mask (!`inside`). Scratch space is kept, so a warmed-up clipper allocates nothing.
    void Clip(const GeometryBatch& in, bool inside, GeometryBatch& out);

    /// Convex hull of `points`, counter-clockwise in a y-up frame (monotone chain).
    static void ConvexHull(std::span<const Vector2> points, std::vector<Vector2>& hull);

  private:
    struct ClipVertex {
        Vector2 position;
        float r, g, b, a;
        Vector2 uv;
    };
    using Polygon = std::vector<ClipVertex>;
    struct Mask {
        std::size_t first = 0;  // into hullPoints_
        std::size_t count = 0;
    };

    void AddMaskFromVertices(std::span<const Vertex> vertices);
    /// Keeps the part of `in` on the inner (keepInside) or outer side of the mask's edge k.
    static void ClipEdge(const Polygon& in, Vector2 a, Vector2 b, bool keepInside, Polygon& out);
    /// Appends `piece` minus mask `m` as convex pieces to `out` (counted by nextCount_).
    void Subtract(const Polygon& piece, const Mask& m, std::vector<Polygon>& out);
    static void Emit(const Polygon& polygon, GeometryBatch& out);

    std::vector<Vector2> hullPoints_;
    std::vector<Mask> masks_;
    std::vector<Vector2> scratchPoints_;
    std::vector<Vector2> scratchHull_;
    // Pools of polygons reused from call to call.
    std::vector<Polygon> current_;
    std::vector<Polygon> next_;
    std::size_t currentCount_ = 0;
    std::size_t nextCount_ = 0;
    Polygon triangle_;
    Polygon work_;
    Polygon work2_;
};

}  // namespace tug
