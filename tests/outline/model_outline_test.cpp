#include "effects/outline/model_outline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tug {
namespace {

// Mesh identities are unique per test: the registry of processed meshes lives for the run.
std::uint64_t NextMeshId() {
    static std::uint64_t id = 1000;
    return ++id;
}

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
}

// A unit cube with hard edges: 6 faces of 4 vertices, each with its face's normal.
OutlineMesh HardCube() {
    OutlineMesh mesh;
    mesh.id = NextMeshId();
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
            mesh.submeshes.push_back({base, base + 1, base + 2, base + 1, base + 3, base + 2});
        }
    }
    return mesh;
}

TEST(SmoothNormalsTest, CubeCornersGetTheNormalisedSumOfTheirFaces) {
    const OutlineMesh cube = HardCube();
    const auto smooth = OutlineGeometry::SmoothNormals(cube.vertices, cube.normals);
    ASSERT_EQ(smooth.size(), 24u);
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
    const std::vector<Vector3> normals = {
        {0, 2, 0}, {2, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 5, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1},
    };
    const auto smooth = OutlineGeometry::SmoothNormals(vertices, normals);
    const float k = 1.0f / std::sqrt(2.0f);
    ExpectNear(smooth[0], {k, k, 0});
    ExpectNear(smooth[1], {k, k, 0});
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
    const Case cases[] = {{1, 1, false}, {1, 3, false}, {3, 3, true}, {3, 2, false}, {2, 3, true}};
    for (const auto& c : cases) {
        std::vector<std::vector<int>> submeshes;
        for (std::size_t i = 0; i < c.submeshes; ++i) {
            const int b = static_cast<int>(i) * 3;
            submeshes.push_back({b, b + 1, b + 2});
        }
        const auto before = submeshes;
        EXPECT_EQ(OutlineGeometry::CombineSubmeshes(submeshes, c.materials), c.added)
            << c.submeshes << " submeshes, " << c.materials << " materials";
        if (!c.added) {
            EXPECT_EQ(submeshes, before);
            continue;
        }
        ASSERT_EQ(submeshes.size(), c.submeshes + 1);
        std::vector<int> all;
        for (const auto& s : before) all.insert(all.end(), s.begin(), s.end());
        EXPECT_EQ(submeshes.back(), all);
    }
}

TEST(ModelOutlineTest, EachMeshIsProcessedOnceByTheFirstOutline) {
    OutlineMesh cube = HardCube();
    cube.submeshes = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
    OutlineMesh skinned = HardCube();
    skinned.submeshes = {{0, 1, 2}, {3, 4, 5}};

    ModelOutline first;
    first.LoadSmoothNormals({{&cube, 3}}, {{&skinned, 2}});
    EXPECT_EQ(cube.uv3, OutlineGeometry::SmoothNormals(cube.vertices, cube.normals));
    EXPECT_EQ(cube.submeshes.size(), 4u);
    EXPECT_EQ(skinned.uv3, std::vector<Vector3>(24, Vector3::zero()));
    EXPECT_EQ(skinned.submeshes.size(), 3u);

    // A second outline over the same meshes (with baked values of its own) changes nothing.
    ModelOutline second;
    second.bakeKeys = {cube.id};
    second.bakeValues = {{std::vector<Vector3>(24, Vector3{1, 0, 0})}};
    const auto uvBefore = cube.uv3;
    second.LoadSmoothNormals({{&cube, 4}}, {{&skinned, 3}});
    EXPECT_EQ(cube.uv3, uvBefore);
    EXPECT_EQ(cube.submeshes.size(), 4u);
    EXPECT_EQ(skinned.submeshes.size(), 3u);
}

TEST(ModelOutlineTest, BakedNormalsAreUsedAndAMeshWithoutRendererKeepsItsSubmeshes) {
    OutlineMesh mesh = HardCube();
    mesh.submeshes = {{0, 1, 2}, {3, 4, 5}};
    ModelOutline outline;
    outline.bakeKeys = {NextMeshId(), mesh.id};
    const std::vector<Vector3> baked(24, Vector3{0, 1, 0});
    outline.bakeValues = {{{}}, {baked}};
    outline.LoadSmoothNormals({{&mesh, -1}}, {});
    EXPECT_EQ(mesh.uv3, baked);
    EXPECT_EQ(mesh.submeshes.size(), 2u);
}

TEST(ModelOutlineTest, WidthChangeReachesTheFillMaterialOnTheNextFrameOnly) {
    ModelOutline outline;
    OutlineMaterial mask{ModelOutline::kMaskInstanceName}, fill{ModelOutline::kFillInstanceName};
    outline.needsUpdate = true;  // set at creation
    EXPECT_TRUE(outline.Update(mask, fill));
    EXPECT_FLOAT_EQ(fill.GetFloat("_OutlineWidth"), 1.0f);

    outline.SetOutlineWidth(4.0f);
    EXPECT_FLOAT_EQ(fill.GetFloat("_OutlineWidth"), 1.0f);  // not before the frame
    EXPECT_TRUE(outline.Update(mask, fill));
    EXPECT_FLOAT_EQ(fill.GetFloat("_OutlineWidth"), 4.0f);

    // Nothing changed since: later frames push nothing.
    fill.SetFloat("_OutlineWidth", 99.0f);
    EXPECT_FALSE(outline.Update(mask, fill));
    EXPECT_FLOAT_EQ(fill.GetFloat("_OutlineWidth"), 99.0f);
    outline.SetOutlineColor({1, 0, 0, 1});
    EXPECT_TRUE(outline.Update(mask, fill));
    EXPECT_EQ(fill.GetColor("_OutlineColor"), (Color{1, 0, 0, 1}));
}

TEST(ModelOutlineTest, ModeTable) {
    using M = ModelOutline::Mode;
    struct Row {
        M mode;
        float maskZ, fillZ, width;
    };
    const Row rows[] = {{M::OutlineAll, 8, 8, 2.5f},
                        {M::OutlineVisible, 8, 4, 2.5f},
                        {M::OutlineHidden, 8, 5, 2.5f},
                        {M::OutlineAndSilhouette, 4, 8, 2.5f},
                        {M::SilhouetteOnly, 4, 5, 0.0f}};
    for (const Row& row : rows) {
        ModelOutline outline;
        outline.SetOutlineWidth(2.5f);
        outline.SetOutlineMode(row.mode);
        OutlineMaterial mask, fill;
        ASSERT_TRUE(outline.Update(mask, fill));
        EXPECT_EQ(mask.GetFloat("_ZTest"), row.maskZ) << static_cast<int>(row.mode);
        EXPECT_EQ(fill.GetFloat("_ZTest"), row.fillZ) << static_cast<int>(row.mode);
        EXPECT_EQ(fill.GetFloat("_OutlineWidth"), row.width) << static_cast<int>(row.mode);
        EXPECT_EQ(fill.GetColor("_OutlineColor"), Color::white());
    }
}

TEST(ModelOutlineTest, OutlineMaterialsAreAppendedAndTakenOutAgain) {
    const std::vector<int> own = {1, 2};
    const auto with = ModelOutline::WithOutline(own, 8, 9);
    EXPECT_EQ(with, (std::vector<int>{1, 2, 8, 9}));
    EXPECT_EQ(ModelOutline::WithoutOutline(with, 8, 9), own);
}

TEST(ModelOutlineTest, EditorBakingKeepsTheListsInStep) {
    const OutlineMesh a = HardCube();
    const OutlineMesh b = HardCube();
    ModelOutline outline;
    outline.precomputeOutline = true;
    outline.OnValidate({&a, &b, &a});
    EXPECT_TRUE(outline.needsUpdate);
    EXPECT_EQ(outline.bakeKeys, (std::vector<std::uint64_t>{a.id, b.id}));
    ASSERT_EQ(outline.bakeValues.size(), 2u);
    EXPECT_EQ(outline.bakeValues[1].data, OutlineGeometry::SmoothNormals(b.vertices, b.normals));

    // Already baked: a further change leaves the lists alone.
    outline.OnValidate({&b});
    EXPECT_EQ(outline.bakeKeys.size(), 2u);
    // Lists out of step are dropped and baked again.
    outline.bakeValues.pop_back();
    outline.OnValidate({&b});
    EXPECT_EQ(outline.bakeKeys, (std::vector<std::uint64_t>{b.id}));
    // Precomputing switched off drops them.
    outline.precomputeOutline = false;
    outline.OnValidate({&a});
    EXPECT_TRUE(outline.bakeKeys.empty());
    EXPECT_TRUE(outline.bakeValues.empty());
}

}  // namespace
}  // namespace tug
