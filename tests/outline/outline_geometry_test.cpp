/*
 * Tests the outline's geometry helpers on plain vertex and index lists, without a world or
 * renderer. Normals of vertices at the same position are summed and normalised, submeshes are
 * joined into one extra submesh when there are enough materials, and a registry remembers which
 * mesh ids it has seen. Results that involve a square root are compared with a small tolerance,
 * the others exactly.
 */
#include "effects/outline/outline_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tug {
namespace {

// Compares each component on its own, so a failure names the axis that is off.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
}

struct Cube {
    std::vector<Vector3> vertices, normals;
    std::vector<std::vector<int>> submeshes;
};

// A unit cube with hard edges: 6 faces of 4 vertices, each with its face's normal.
Cube HardCube() {
    Cube mesh;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            const Vector3 n = axes[axis] * side;
            const Vector3 u = axes[(axis + 1) % 3];
            const Vector3 v = axes[(axis + 2) % 3];
            const int base = static_cast<int>(mesh.vertices.size());
            for (float a : {-1.0f, 1.0f}) {
                for (float b : {-1.0f, 1.0f}) {
                    mesh.vertices.push_back((n + u * a + v * b) * 0.5f);
                    mesh.normals.push_back(n);
                }
            }
            // Each face is a submesh of its own: two triangles that share the edge between base +
            // 1 and base + 2.
            mesh.submeshes.push_back({base, base + 1, base + 2, base + 1, base + 3, base + 2});
        }
    }
    return mesh;
}

TEST(SmoothNormalsTest, CubeCornersGetTheNormalisedSumOfTheirFaces) {
    const Cube cube = HardCube();
    const auto smooth = OutlineGeometry::SmoothNormals(cube.vertices, cube.normals);
    ASSERT_EQ(smooth.size(), 24u);
    // Three face normals meet at a corner and sum to (±1, ±1, ±1), of length √3. Normalised, each
    // component is about 0.577 with the sign of the corner's coordinate.
    const float k = 1.0f / std::sqrt(3.0f);
    for (std::size_t i = 0; i < smooth.size(); ++i) {
        const Vector3 p = cube.vertices[i];
        // Each corner (±0.5, ±0.5, ±0.5) points out along its diagonal.
        ExpectNear(smooth[i],
                   {std::copysign(k, p.x), std::copysign(k, p.y), std::copysign(k, p.z)});
    }
}

TEST(SmoothNormalsTest, SharedAndLoneVertices) {
    const std::vector<Vector3> vertices = {
        {0, 0, 0}, {-0.0f, 0, 0},  // one position: 0 and -0 are the same coordinate
        {1, 0, 0}, {1, 0, 0},      // opposite normals cancel out
        {2, 0, 0},                 // alone: keeps its own normal, even unnormalised
        {3, 0, 0}, {3, 0, 0},     {3.0000002f, 0, 0},
    };
    // Matches the positions above by index. For the first pair, (0, 2, 0) + (2, 0, 0) = (2, 2, 0),
    // which normalises to about (0.707, 0.707, 0).
    const std::vector<Vector3> normals = {
        {0, 2, 0}, {2, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 5, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1},
    };
    const auto smooth = OutlineGeometry::SmoothNormals(vertices, normals);
    const float k = 1.0f / std::sqrt(2.0f);
    ExpectNear(smooth[0], {k, k, 0});
    ExpectNear(smooth[1], {k, k, 0});
    // A sum of zero has no direction, and the result is the zero vector instead of a division by
    // zero.
    EXPECT_EQ(smooth[2], Vector3::zero());
    EXPECT_EQ(smooth[3], Vector3::zero());
    EXPECT_EQ(smooth[4], (Vector3{0, 5, 0}));
    ExpectNear(smooth[5], {k, k, 0});
    EXPECT_EQ(smooth[7], (Vector3{0, 0, 1}));  // a float step away is another position
    EXPECT_TRUE(OutlineGeometry::SmoothNormals({}, {}).empty());
}

TEST(CombineSubmeshesTest, AddsOneAllTrianglesSubmeshOnlyWhenMaterialsCoverThem) {
    struct Case {
        std::size_t submeshes, materials;
        bool added;
    };
    // The extra submesh needs more than one submesh and at least as many materials: 3 with 3 and 2
    // with 3 qualify, 3 with 2 does not. A single submesh already holds all triangles.
    const Case cases[] = {{1, 1, false}, {1, 3, false}, {3, 3, true}, {3, 2, false}, {2, 3, true}};
    for (const auto& c : cases) {
        std::vector<std::vector<int>> submeshes;
        for (std::size_t i = 0; i < c.submeshes; ++i) {
            // Submesh i gets the indices 3i to 3i + 2, so no index repeats and the joined list
            // shows the order.
            const int b = static_cast<int>(i) * 3;
            submeshes.push_back({b, b + 1, b + 2});
        }
        const auto before = submeshes;
        EXPECT_EQ(OutlineGeometry::CombineSubmeshes(submeshes, c.materials), c.added)
            << c.submeshes << " submeshes, " << c.materials << " materials";
        if (!c.added) {
            // When nothing is added, the list passed in must be left exactly as it was.
            EXPECT_EQ(submeshes, before);
            continue;
        }
        ASSERT_EQ(submeshes.size(), c.submeshes + 1);
        std::vector<int> all;
        // The expected submesh is the old ones joined in order: for two, 0 to 5.
        for (const auto& s : before) all.insert(all.end(), s.begin(), s.end());
        EXPECT_EQ(submeshes.back(), all);
    }
}

}  // namespace
}  // namespace tug

namespace tug {
namespace {

TEST(MeshRegistryTest, EachMeshOnce) {
    OutlineGeometry::MeshRegistry registry;
    EXPECT_TRUE(registry.Add(7));
    // Add returns true only the first time, so a caller can use the result to decide whether to
    // process the mesh.
    EXPECT_FALSE(registry.Add(7));
    EXPECT_TRUE(registry.Contains(7));
    EXPECT_FALSE(registry.Contains(8));
}

}  // namespace
}  // namespace tug
