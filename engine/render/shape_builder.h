#pragma once
// ShapeBuilder: CPU tessellation of the vector shapes sprites and lines are drawn from.
//
// Every shape is given in local units, passed through the builder's affine transform (usually
// local -> output pixels) and appended to a GeometryBatch as triangles. Curves get as many
// segments as their size on screen needs (chord error under a quarter pixel), so a small circle
// stays cheap and a big one stays round. Nothing is allocated once the batch has grown to size.
//
// Texture coordinates span each shape's local bounding box: u = 0 at its left edge, v = 0 at its
// top edge (largest local y), as sprite images expect with y up.
#include <span>

#include "engine/render/affine2.h"
#include "engine/render/render_types.h"

namespace tug {

class ShapeBuilder {
  public:
    explicit ShapeBuilder(GeometryBatch& batch) : batch_(&batch) {}

    void SetTransform(const Affine2& transform) { transform_ = transform; }
    const Affine2& transform() const { return transform_; }
    GeometryBatch& batch() const { return *batch_; }

    /// Segments for a full circle of `pixelRadius` output pixels: a multiple of 4 from 8 to 256.
    static int CircleSegments(float pixelRadius);

    /// Axis-aligned rectangle in local units: 4 vertices, 2 triangles.
    void Rectangle(Rect rect, Color32 color);
    /// Rectangle with `uvRect` mapped onto it (uvRect.y is the v of the rectangle's top edge,
    /// uvRect.height grows downwards in the image), for images and sprite-sheet cells.
    void TexturedRectangle(Rect rect, Rect uvRect, Color32 color);
    /// Rectangle with round corners; the radius is clamped to half the shorter side.
    void RoundedRectangle(Rect rect, float radius, Color32 color);
    void Circle(Vector2 centre, float radius, Color32 color);
    /// Convex polygon in either winding; fewer than 3 points draws nothing.
    void ConvexPolygon(std::span<const Vector2> points, Color32 color);
    /// Simple polygon, convex or not, in either winding (ear clipping; a convex one is a fan).
    void Polygon(std::span<const Vector2> points, Color32 color);
    /// Stadium: every point within `radius` of the segment a-b.
    void Capsule(Vector2 a, Vector2 b, float radius, Color32 color);
    /// Line of `width` local units through `points` with mitred joins; `closed` joins the last
    /// point back to the first. Repeated points are skipped.
    void Polyline(std::span<const Vector2> points, float width, Color32 color, bool closed = false);
    /// Polyline whose width and colour change from point to point; `widths` and `colors` give
    /// one value per point (a shorter list repeats its last value).
    void Polyline(std::span<const Vector2> points, std::span<const float> widths,
                  std::span<const Color32> colors, bool closed = false);

  private:
    /// Appends a fan around `centre` over the outline points collected in the batch's outline.
    void EmitFan(Vector2 centre, Color32 color);
    void BeginBounds(Vector2 min, Vector2 max);
    int PushVertex(Vector2 local, Color32 color);
    /// The bounds of `points` and a vertex for each; returns the index of the first.
    int PushPolygonVertices(std::span<const Vector2> points, Color32 color);
    int SegmentsFor(float localRadius) const;

    GeometryBatch* batch_;
    Affine2 transform_{};
    Vector2 boundsMin_{};
    Vector2 invBoundsSize_{1.0f, 1.0f};
    Vector2 boundsMax_{};
};

}  // namespace tug
