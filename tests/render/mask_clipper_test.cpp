/*
 * Judges the mask clipper by the geometry it emits: a shape is built, masks are added, and the
 * clipped batch is measured by area or inspected vertex by vertex. Clipping one square with the
 * flag true and then false yields the two complementary parts. Further tests cover interpolated
 * vertex data, the hull helper and repeated frames that must not allocate.
 */
#include "engine/render/mask_clipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/shape_builder.h"
#include "tests/render/alloc_counter.h"

namespace tug {
namespace {

// Sums half the absolute cross product of every index triple, so winding does not matter and
// overlapping triangles are counted twice. A region emitted once per mask would therefore show up
// as too much area.
float Area(const GeometryBatch& batch) {
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < batch.indices.size(); i += 3) {
        Vector2 a = batch.vertices[batch.indices[i]].position;
        Vector2 b = batch.vertices[batch.indices[i + 1]].position;
        Vector2 c = batch.vertices[batch.indices[i + 2]].position;
        area += 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    return area;
}

GeometryBatch Square(float x, float y, float size) {
    GeometryBatch batch;
    ShapeBuilder(batch).Rectangle({x, y, size, size}, {255, 255, 255, 255});
    return batch;
}

std::vector<Vector2> Box(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(MaskClipper, KeepsTheAreaInsideAnyMaskOrOutsideAll) {
    struct Case {
        const char* name;
        std::vector<std::vector<Vector2>> masks;
        float inside;
        float outside;
    };
    // In the union row, two 6 x 6 boxes share the 2 x 2 patch from 4 to 6, so 36 + 36 - 4 = 68 is
    // inside and 32 is left outside.
    const std::vector<Case> cases = {
        {"no mask hides everything inside and nothing outside", {}, 0.0f, 100.0f},
        {"one overlapping square", {Box(5, 5, 15, 15)}, 25.0f, 75.0f},
        {"a mask given clockwise", {{{5, 5}, {5, 15}, {15, 15}, {15, 5}}}, 25.0f, 75.0f},
        {"two overlapping masks act as their union",
         {Box(0, 0, 6, 6), Box(4, 4, 10, 10)},
         68.0f,
         32.0f},
        {"a mask covering everything", {Box(-50, -50, 50, 50)}, 100.0f, 0.0f},
        {"a mask far away", {Box(50, 50, 60, 60)}, 0.0f, 100.0f},
        {"a degenerate mask is empty", {{{0, 0}, {10, 10}}}, 0.0f, 100.0f},
        {"a circle-like mask", {}, 0.0f, 0.0f},  // filled in below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskClipper clipper;
        GeometryBatch square = Square(0, 0, 10);
        float inside = c.inside;
        float outside = c.outside;
        if (std::string(c.name) == "a circle-like mask") {
            GeometryBatch circle;
            // The centre is the square's corner (10, 10). Measuring the batch itself allows for
            // the area a polygon loses against a true circle.
            ShapeBuilder(circle).Circle({10, 10}, 5, {255, 255, 255, 255});
            clipper.AddMask(circle);
            // A quarter of the polygonal circle lies on the square.
            inside = 0.25f * Area(circle);
            outside = 100.0f - inside;
        }
        for (const auto& m : c.masks) clipper.AddMask(m);
        GeometryBatch in;
        GeometryBatch out;
        clipper.Clip(square, true, in);
        clipper.Clip(square, false, out);
        EXPECT_NEAR(Area(in), inside, 1e-2f);
        EXPECT_NEAR(Area(out), outside, 1e-2f);
    }
}

TEST(MaskClipper, CutEdgesCarryInterpolatedColourAndTextureCoordinates) {
    // A square whose uv and red channel follow its position: u = x / 10, v = y / 10, r = 25 x.
    GeometryBatch square;
    ShapeBuilder(square).Rectangle({0, 0, 10, 10}, {0, 0, 0, 255});
    for (Vertex& v : square.vertices) {
        v.uv = {v.position.x / 10.0f, v.position.y / 10.0f};
        v.color.r = static_cast<std::uint8_t>(25.0f * v.position.x);
    }
    MaskClipper clipper;
    // The diamond cuts off the square's corners and so forces new vertices: its side x + y = 4
    // meets the edge y = 0 at (4, 0), where u must be 0.4 and red 100.
    const std::vector<Vector2> diamond = {{5, -1}, {11, 5}, {5, 11}, {-1, 5}};
    clipper.AddMask(diamond);
    GeometryBatch in;
    clipper.Clip(square, true, in);
    // Without this check an empty result would pass the loop unnoticed.
    ASSERT_FALSE(in.empty());
    for (const Vertex& v : in.vertices) {
        EXPECT_NEAR(v.uv.x, v.position.x / 10.0f, 1e-4f);
        EXPECT_NEAR(v.uv.y, v.position.y / 10.0f, 1e-4f);
        EXPECT_NEAR(v.color.r, 25.0f * v.position.x, 1.0f);
        EXPECT_EQ(v.color.a, 255);
    }
}

TEST(MaskClipper, ConvexHullDropsInnerAndRepeatedPoints) {
    const std::vector<Vector2> points = {{0, 0},  {10, 0}, {5, 5}, {10, 10},
                                         {0, 10}, {0, 0},  {5, 0}, {2, 8}};
    std::vector<Vector2> hull;
    // (5, 5) and (2, 8) lie inside, (5, 0) lies on an edge and (0, 0) occurs twice, which leaves
    // the four corners.
    MaskClipper::ConvexHull(points, hull);
    ASSERT_EQ(hull.size(), 4u);
    float twiceArea = 0.0f;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        Vector2 p = hull[i];
        Vector2 q = hull[(i + 1) % hull.size()];
        twiceArea += p.x * q.y - q.x * p.y;
    }
    EXPECT_FLOAT_EQ(twiceArea, 200.0f);  // counter-clockwise, y up
    // Points on one line enclose nothing. The same vector is passed again, so the four earlier
    // points must be gone too.
    MaskClipper::ConvexHull(std::vector<Vector2>{{1, 1}, {2, 2}, {3, 3}}, hull);
    EXPECT_TRUE(hull.empty());
}

TEST(MaskClipper, AWarmedUpClipAllocatesNothing) {
    MaskClipper clipper;
    GeometryBatch sprite;
    ShapeBuilder(sprite).RoundedRectangle({0, 0, 100, 60}, 12, {255, 255, 255, 255});
    GeometryBatch out;
    const std::vector<Vector2> first = Box(20, 10, 70, 50);
    const std::vector<Vector2> second = Box(60, 0, 120, 30);
    auto frame = [&] {
        clipper.ClearMasks();
        clipper.AddMask(first);
        clipper.AddMask(second);
        out.Clear();
        clipper.Clip(sprite, true, out);
        clipper.Clip(sprite, false, out);
    };
    // Two frames let the reused clipper and batch grow their buffers; the third repeats the same
    // input and must fit in them.
    frame();
    frame();
    testing::AllocationCounter counter;
    frame();
    EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace tug
