/*
 * Checks the triangles ShapeBuilder appends to a GeometryBatch, with no window or device involved.
 * Rows from Cases pair a drawing lambda with hand-worked counts, bounds and area; one test draws
 * each row into a fresh batch and compares it with what Summarise measures there. Other tests read
 * the batch directly for what a summary hides: index offsets, texture coordinates, and width and
 * colour per point. A builder keeps writing to the batch it was made with, so a test may clear
 * that batch and draw on.
 */
#include "engine/render/shape_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace tug {
namespace {

constexpr Color32 kRed{255, 0, 0, 255};

struct Summary {
    int vertices = 0;
    int triangles = 0;
    Vector2 min{1e9f, 1e9f};
    Vector2 max{-1e9f, -1e9f};
    float area = 0.0f;  // sum of |triangle area|
    int positive = 0;   // triangles wound counter-clockwise
    int negative = 0;   // clockwise
    bool finite = true;
};

Summary Summarise(const GeometryBatch& batch) {
    Summary s;
    s.vertices = static_cast<int>(batch.vertices.size());
    s.triangles = batch.triangleCount();
    for (const Vertex& v : batch.vertices) {
        // Tracked apart from the box because std::min and std::max keep their first argument when
        // the second is NaN, so a NaN position would leave the bounds looking normal.
        s.finite = s.finite && std::isfinite(v.position.x) && std::isfinite(v.position.y);
        s.min = {std::min(s.min.x, v.position.x), std::min(s.min.y, v.position.y)};
        s.max = {std::max(s.max.x, v.position.x), std::max(s.max.y, v.position.y)};
    }
    // Written as i + 2 < size so that an empty index list cannot wrap the unsigned size below
    // zero. The at() calls make a stray index throw instead of reading past the vertices.
    for (std::size_t i = 0; i + 2 < batch.indices.size(); i += 3) {
        Vector2 a = batch.vertices.at(batch.indices[i]).position;
        Vector2 b = batch.vertices.at(batch.indices[i + 1]).position;
        Vector2 c = batch.vertices.at(batch.indices[i + 2]).position;
        // Twice the signed area, positive for a counter-clockwise triangle with y up. For (0, 0),
        // (10, 0), (0, 10) it is 10 * 10 - 0 * 0 = 100, so 50 is added to the area.
        float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        s.area += 0.5f * std::fabs(cross);
        // Slivers within 1e-4 of zero count for neither winding, so rounding on collinear points
        // does not look like a fold.
        if (cross > 1e-4f) ++s.positive;
        if (cross < -1e-4f) ++s.negative;
    }
    return s;
}

struct ShapeCase {
    const char* name;
    std::function<void(ShapeBuilder&)> draw;
    int vertices;
    int triangles;
    Vector2 min;
    Vector2 max;
    float area;
};

// Segments in one quarter turn. The division is exact as long as CircleSegments returns multiples
// of four, which a test below checks. An arc has one point more than it has segments.
int Corner(float radius) {
    return ShapeBuilder::CircleSegments(radius) / 4;
}

std::vector<ShapeCase> Cases() {
    const float pi = Mathf::PI;
    return {
        {"rectangle",
         [](ShapeBuilder& b) {
             b.Rectangle({10, 20, 30, 40}, kRed);
         },
         4,
         2,
         {10, 20},
         {40, 60},
         1200.0f},
        {"rounded rectangle",
         [](ShapeBuilder& b) {
             // A hub plus a rim of four arcs, fanned: each rim point starts one triangle. The
             // round corners cut (4 - pi) * r * r from the full area, here about 85.8 of 5000.
             b.RoundedRectangle({0, 0, 100, 50}, 10, kRed);
         },
         1 + 4 * (Corner(10) + 1),
         4 * (Corner(10) + 1),
         {0, 0},
         {100, 50},
         5000.0f - (4.0f - pi) * 100.0f},
        {"rounded rectangle, radius clamped to half the short side",
         [](ShapeBuilder& b) {
             // Radius 100 is cut to 25, half of the 50 high side, so the 625 in the area is 25 *
             // 25.
             b.RoundedRectangle({0, 0, 100, 50}, 100, kRed);
         },
         // The short sides shrink to nothing: their two end points merge into one.
         1 + 4 * (Corner(25) + 1) - 2,
         4 * (Corner(25) + 1) - 2,
         {0, 0},
         {100, 50},
         5000.0f - (4.0f - pi) * 625.0f},
        {"rounded rectangle with no radius is a rectangle",
         [](ShapeBuilder& b) {
             b.RoundedRectangle({0, 0, 100, 50}, 0, kRed);
         },
         4,
         2,
         {0, 0},
         {100, 50},
         5000.0f},
        {"circle",
         [](ShapeBuilder& b) {
             b.Circle({50, 50}, 50, kRed);
         },
         1 + ShapeBuilder::CircleSegments(50),
         ShapeBuilder::CircleSegments(50),
         {0, 0},
         {100, 100},
         pi * 2500.0f},
        {"convex polygon",
         [](ShapeBuilder& b) {
             // A 10 x 10 square of 100 plus a point of 0.5 * 10 * 5 = 25 on its left. With no hub,
             // five points give 5 - 2 = 3 triangles.
             const Vector2 pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-5, 5}};
             b.ConvexPolygon(pts, kRed);
         },
         5,
         3,
         {-5, 0},
         {10, 10},
         125.0f},
        {"concave polygon (a tick), counter-clockwise",
         [](ShapeBuilder& b) {
             // An upright of 8 * 16 = 128 and a foot of 28 * 8 = 224 make 352. A plain fan from
             // the first point would sum to 288 + 144 + 112 + 32 = 576 with the third triangle
             // reversed, so both the area and the winding check would catch it.
             const Vector2 pts[] = {{-16, 10}, {-16, -6}, {20, -6}, {20, 2}, {-8, 2}, {-8, 10}};
             b.Polygon(pts, kRed);
         },
         6,
         4,
         {-16, -6},
         {20, 10},
         352.0f},
        {"concave polygon (a tick), clockwise",
         [](ShapeBuilder& b) {
             const Vector2 pts[] = {{-8, 10}, {-8, 2}, {20, 2}, {20, -6}, {-16, -6}, {-16, 10}};
             b.Polygon(pts, kRed);
         },
         6,
         4,
         {-16, -6},
         {20, 10},
         352.0f},
        {"arrow head with a notch",
         [](ShapeBuilder& b) {
             // Only the diagonal from the notch (3, 5) to the tip (10, 5) lies inside the outline.
             // The area is the full triangle of 50 less a notch of 0.5 * 10 * 3 = 15.
             const Vector2 pts[] = {{0, 0}, {10, 5}, {0, 10}, {3, 5}};
             b.Polygon(pts, kRed);
         },
         4,
         2,
         {0, 0},
         {10, 10},
         35.0f},
        {"capsule",
         [](ShapeBuilder& b) {
             b.Capsule({0, 0}, {100, 0}, 10, kRed);
         },
         1 + 2 * ((ShapeBuilder::CircleSegments(10) / 2) + 1),
         2 * ((ShapeBuilder::CircleSegments(10) / 2) + 1),
         {-10, -10},
         {110, 10},
         2000.0f + pi * 100.0f},
        {"straight polyline",
         [](ShapeBuilder& b) {
             const Vector2 pts[] = {{0, 0}, {50, 0}, {100, 0}};
             b.Polyline(pts, 10, kRed);
         },
         6,
         4,
         {0, -5},
         {100, 5},
         1000.0f},
        {"polyline with a mitred right angle",
         [](ShapeBuilder& b) {
             // The join has its outer corner at (105, -5) and its inner one at (95, 5). What one
             // side gains the other loses, so the area stays length times width, 200 * 10.
             const Vector2 pts[] = {{0, 0}, {100, 0}, {100, 100}};
             b.Polyline(pts, 10, kRed);
         },
         6,
         4,
         {0, -5},
         {105, 100},
         2000.0f},
        {"closed polyline",
         [](ShapeBuilder& b) {
             const Vector2 pts[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
             b.Polyline(pts, 10, kRed, true);
         },
         8,
         8,
         {-5, -5},
         {105, 105},
         110.0f * 110.0f - 90.0f * 90.0f},
    };
}

TEST(ShapeBuilder, TessellatesEachShapeWithExpectedCountsBoundsAndArea) {
    for (const ShapeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        GeometryBatch batch;
        ShapeBuilder builder(batch);
        c.draw(builder);
        Summary s = Summarise(batch);
        EXPECT_EQ(s.vertices, c.vertices);
        EXPECT_EQ(s.triangles, c.triangles);
        EXPECT_NEAR(s.min.x, c.min.x, 1e-3f);
        EXPECT_NEAR(s.min.y, c.min.y, 1e-3f);
        EXPECT_NEAR(s.max.x, c.max.x, 1e-3f);
        EXPECT_NEAR(s.max.y, c.max.y, 1e-3f);
        // A polygon inscribed in a curve loses a little area; overlap or holes lose much more.
        EXPECT_NEAR(s.area, c.area, c.area * 0.01f);
        // No triangle folds back over its neighbours.
        EXPECT_TRUE(s.positive == 0 || s.negative == 0)
            << s.positive << " ccw, " << s.negative << " cw";
        for (int index : batch.indices) ASSERT_LT(index, s.vertices);
        for (const Vertex& v : batch.vertices) EXPECT_EQ(v.color, kRed);
    }
}

TEST(ShapeBuilder, AppendsToWhatIsAlreadyInTheBatch) {
    GeometryBatch batch;
    ShapeBuilder builder(batch);
    builder.Rectangle({0, 0, 1, 1}, kRed);
    builder.Circle({5, 5}, 1, kRed);
    builder.Rectangle({10, 0, 1, 1}, kRed);
    ASSERT_EQ(batch.indices.size() % 3, 0u);
    // The last rectangle's indices point at its own four vertices at the end.
    int n = static_cast<int>(batch.vertices.size());
    // A rectangle writes six indices. Counted from the shape's own first vertex they would be 0 to
    // 3 and fall below n - 4, which is at least 13 here because the circle brings nine or more
    // vertices.
    for (std::size_t i = batch.indices.size() - 6; i < batch.indices.size(); ++i) {
        EXPECT_GE(batch.indices[i], n - 4);
    }
    EXPECT_FLOAT_EQ(batch.vertices.back().position.x, 10.0f);
}

TEST(ShapeBuilder, CircleSegmentsGrowWithSizeAndKeepTheChordErrorSmall) {
    int previous = 0;
    for (float r : {0.0f, 0.5f, 2.0f, 10.0f, 50.0f, 200.0f, 1000.0f, 5000.0f, 1e6f}) {
        int n = ShapeBuilder::CircleSegments(r);
        EXPECT_GE(n, previous) << r;
        EXPECT_GE(n, 8);
        EXPECT_EQ(n % 4, 0);
        EXPECT_LE(n, 256);
        if (n < 256) {
            // The gap between the arc and the middle of a chord. At radius 50, 32 segments give
            // 0.241 and pass, while 28 would give 0.314. At the cap of 256 the gap is unbounded,
            // hence the condition.
            EXPECT_LE(r * (1.0f - std::cos(Mathf::PI / n)), 0.2501f) << r;
        }
        previous = n;
    }
    EXPECT_EQ(ShapeBuilder::CircleSegments(1e6f), 256);
    EXPECT_EQ(ShapeBuilder::CircleSegments(-3.0f), 8);
}

TEST(ShapeBuilder, TransformMovesShapesAndDrivesTheSegmentCount) {
    GeometryBatch plain;
    ShapeBuilder a(plain);
    a.Circle({0, 0}, 10, kRed);

    GeometryBatch scaled;
    ShapeBuilder b(scaled);
    // Scale 8 turns radius 10 into 80 about (200, 100), so the left edge is 120 and the top 180.
    // The segment count has to come from the scaled radius.
    b.SetTransform(Affine2::TRS({200, 100}, 0, {8, 8}));
    b.Circle({0, 0}, 10, kRed);
    Summary s = Summarise(scaled);
    EXPECT_GT(s.vertices, static_cast<int>(plain.vertices.size()));
    EXPECT_NEAR(s.min.x, 120.0f, 1e-3f);
    EXPECT_NEAR(s.max.y, 180.0f, 1e-3f);

    // A quarter turn swaps the rectangle's extents; a y flip (world -> pixels) keeps its area.
    GeometryBatch turned;
    ShapeBuilder c(turned);
    // The flip reverses the winding, which leaves the area alone because Summarise adds absolute
    // values.
    c.SetTransform(Affine2::Scaling({1, -1}) * Affine2::Rotation(90));
    c.Rectangle({0, 0, 40, 10}, kRed);
    Summary t = Summarise(turned);
    EXPECT_NEAR(t.max.x - t.min.x, 10.0f, 1e-3f);
    EXPECT_NEAR(t.max.y - t.min.y, 40.0f, 1e-3f);
    EXPECT_NEAR(t.area, 400.0f, 1e-2f);
}

TEST(ShapeBuilder, TextureCoordinatesSpanTheShapeWithVZeroAtTheTop) {
    GeometryBatch batch;
    ShapeBuilder builder(batch);
    builder.Circle({0, 0}, 5, kRed);
    float vAtTop = -1.0f;
    float topY = -1e9f;
    for (const Vertex& v : batch.vertices) {
        EXPECT_GE(v.uv.x, -1e-5f);
        EXPECT_LE(v.uv.x, 1.0f + 1e-5f);
        EXPECT_GE(v.uv.y, -1e-5f);
        EXPECT_LE(v.uv.y, 1.0f + 1e-5f);
        if (v.position.y > topY) {
            topY = v.position.y;
            vAtTop = v.uv.y;
        }
    }
    EXPECT_NEAR(vAtTop, 0.0f, 1e-5f);
    EXPECT_NEAR(batch.vertices[0].uv.x, 0.5f, 1e-5f);  // the hub sits at the centre

    batch.Clear();
    builder.TexturedRectangle({0, 0, 2, 2}, {0.25f, 0.5f, 0.25f, 0.5f}, kRed);
    // Lower-left corner takes (u min, v max); upper-right (u max, v min).
    EXPECT_EQ(batch.vertices[0].uv, (Vector2{0.25f, 1.0f}));
    EXPECT_EQ(batch.vertices[2].uv, (Vector2{0.5f, 0.5f}));
}

TEST(ShapeBuilder, DegenerateInputDrawsNothingOrStaysFinite) {
    GeometryBatch batch;
    ShapeBuilder builder(batch);
    const Vector2 one[] = {{3, 3}};
    const Vector2 two[] = {{0, 0}, {1, 1}};
    builder.Polyline(one, 4, kRed);
    builder.ConvexPolygon(two, kRed);
    builder.Polyline(two, 0, kRed);
    EXPECT_TRUE(batch.empty());

    // Repeated points are skipped rather than producing NaN normals.
    const Vector2 repeated[] = {{0, 0}, {0, 0}, {10, 0}, {10, 0}};
    builder.Polyline(repeated, 2, kRed);
    EXPECT_EQ(batch.vertices.size(), 4u);

    // A line that turns straight back and a capsule with both ends together stay finite.
    batch.Clear();
    // The two directions cancel at the turn, so a mitre built from their sum would divide by zero.
    const Vector2 back[] = {{0, 0}, {10, 0}, {0, 0}};
    builder.Polyline(back, 2, kRed);
    builder.Capsule({5, 5}, {5, 5}, 3, kRed);
    EXPECT_TRUE(Summarise(batch).finite);
    // Two segments give four triangles. The capsule collapses to a full circle, without the two
    // extra seam points that separated ends have.
    EXPECT_EQ(batch.triangleCount(), 4 + ShapeBuilder::CircleSegments(3));
}

TEST(ShapeBuilder, PolylineWidthAndColourFollowThePoints) {
    GeometryBatch batch;
    ShapeBuilder builder(batch);
    const Vector2 pts[] = {{0, 0}, {0, 0}, {10, 0}, {20, 0}};
    const float widths[] = {2, 2, 4, 6};
    const Color32 colors[] = {{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    builder.Polyline(pts, widths, colors);
    // The repeated second point is dropped together with its width and colour.
    ASSERT_EQ(batch.vertices.size(), 6u);
    // Vertices come in pairs, the even one on the upper side. Had the dropped point left its width
    // behind, the second pair would be 2 apart instead of 4.
    EXPECT_NEAR(batch.vertices[0].position.y - batch.vertices[1].position.y, 2.0f, 1e-4f);
    EXPECT_NEAR(batch.vertices[2].position.y - batch.vertices[3].position.y, 4.0f, 1e-4f);
    EXPECT_NEAR(batch.vertices[4].position.y - batch.vertices[5].position.y, 6.0f, 1e-4f);
    EXPECT_EQ(batch.vertices[1].color, colors[0]);
    EXPECT_EQ(batch.vertices[2].color, colors[2]);
    EXPECT_EQ(batch.vertices[5].color, colors[3]);
    // Area of the trapezoids: 10 * (2 + 4) / 2 + 10 * (4 + 6) / 2.
    EXPECT_NEAR(Summarise(batch).area, 80.0f, 1e-3f);
}

}  // namespace
}  // namespace tug
