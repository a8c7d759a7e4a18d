// ModelOutline on real meshes, renderers and materials in a test world.
#include "effects/outline/model_outline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_system.h"
#include "engine/testing/test_world.h"

namespace tug {
namespace {

// Builds a unit cube with 24 vertices, four per face, so that corners are not shared and the edges
// stay hard. Its 36 indices are split evenly, so the submesh count must leave whole triangles: 1,
// 2 and 3 give 36, 18 and 12 indices each.
std::shared_ptr<Mesh> HardCube(int submeshes) {
    auto mesh = std::make_shared<Mesh>();
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<int> triangles;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            const Vector3 n = axes[axis] * side;
            const Vector3 u = axes[(axis + 1) % 3];
            const Vector3 v = axes[(axis + 2) % 3];
            // Read before the face adds its four vertices, so the indices below start at the first
            // of them.
            const int base = mesh->vertexCount();
            for (float a : {-1.0f, 1.0f}) {
                for (float b : {-1.0f, 1.0f}) {
                    // The three unit directions add up to ±1 on each axis, and halving gives
                    // corners at ±0.5.
                    mesh->vertices.push_back((n + u * a + v * b) * 0.5f);
                    mesh->normals.push_back(n);
                }
            }
            triangles.insert(triangles.end(),
                             {base, base + 1, base + 2, base + 1, base + 3, base + 2});
        }
    }
    // Split the 12 faces' triangles over the submeshes.
    const std::size_t per = triangles.size() / static_cast<std::size_t>(submeshes);
    for (int i = 0; i < submeshes; ++i) {
        mesh->SetTriangles({triangles.begin() + static_cast<std::ptrdiff_t>(per * i),
                            triangles.begin() + static_cast<std::ptrdiff_t>(per * (i + 1))},
                           i);
    }
    return mesh;
}

class ModelOutlineTest : public ::testing::Test {
  protected:
    // The files must exist before a test adds an outline, which loads its two materials on
    // creation. The width of 9 in the fill file differs from the component's own 1, so a test can
    // tell a loaded value from a pushed one.
    ModelOutlineTest() {
        const auto root = world_.dataDir() / "content";
        std::filesystem::create_directories(root / "Materials");
        std::ofstream(root / "Materials" / "OutlineMask.json")
            << R"({"name": "OutlineMask", "shader": "Outline/Mask"})";
        std::ofstream(root / "Materials" / "OutlineFill.json")
            << R"({"name": "OutlineFill", "shader": "Outline/Fill", "floats": {"_OutlineWidth": 9}})";
        world_.SetContentRoot(root);
    }

    // An object with a mesh filter and a renderer with `materials` materials.
    GameObject* Model(const std::shared_ptr<Mesh>& mesh, int materials,
                      const char* name = "Model") {
        GameObject* object = GameObject::Create(name);
        object->AddComponent<MeshFilter>()->sharedMesh = mesh;
        auto* renderer = object->AddComponent<MeshRenderer>();
        for (int i = 0; i < materials; ++i) {
            renderer->sharedMaterials.push_back(
                std::make_shared<Material>("own" + std::to_string(i)));
        }
        return object;
    }

    // Keeps the renderer's order, so a test can check that the outline materials come after the
    // model's own. The object must have a MeshRenderer, and no material may be null.
    static std::vector<std::string> MaterialNames(GameObject* object) {
        std::vector<std::string> names;
        for (const auto& m : object->GetComponent<MeshRenderer>()->sharedMaterials) {
            names.push_back(m->name);
        }
        return names;
    }

    TestWorld world_;
};

TEST_F(ModelOutlineTest, CreationWritesSmoothedNormalsMergesSubmeshesAndAddsTheMaterials) {
    const auto cube = HardCube(3);
    GameObject* model = Model(cube, 3);
    // The object is active, so the component does its work inside AddComponent, and the checks
    // below need no frame.
    auto* outline = model->AddComponent<ModelOutline>();

    std::vector<Vector3> channel3;
    cube->GetUVs(3, channel3);
    // The smoothed normals go to UV channel 3 of the shared mesh itself, and the mesh's own
    // normals stay as they were.
    EXPECT_EQ(channel3, OutlineGeometry::SmoothNormals(cube->vertices, cube->normals));
    ASSERT_EQ(cube->subMeshCount(), 4);
    EXPECT_EQ(cube->GetTriangles(3).size(), 36u);  // all triangles of the three submeshes
    EXPECT_EQ(MaterialNames(model),
              (std::vector<std::string>{"own0", "own1", "own2", "OutlineMask (Instance)",
                                        "OutlineFill (Instance)"}));
    EXPECT_EQ(outline->outlineFillMaterial->shader, "Outline/Fill");

    // Deactivating takes away only the two outline materials, and activating adds them again: 3 +
    // 2 = 5, with none left over from the first time.
    model->SetActive(false);
    EXPECT_EQ(MaterialNames(model), (std::vector<std::string>{"own0", "own1", "own2"}));
    model->SetActive(true);
    EXPECT_EQ(MaterialNames(model).size(), 5u);
}

TEST_F(ModelOutlineTest, AOneSubmeshMeshKeepsItsSubmeshAndAMeshIsProcessedOnce) {
    const auto single = HardCube(1);
    Model(single, 1)->AddComponent<ModelOutline>();
    EXPECT_EQ(single->subMeshCount(), 1);

    // A second model on the same mesh, with other baked normals, changes nothing.
    std::vector<Vector3> before;
    single->GetUVs(3, before);
    GameObject* second = Model(single, 1, "Second");
    // An inactive object holds the component's start-up back until the bake lists are filled in.
    second->SetActive(false);
    auto* outline = second->AddComponent<ModelOutline>();
    outline->bakeKeys = {single};
    // These normals all point along x, unlike the smoothed diagonals, so writing the channel a
    // second time would show.
    outline->bakeValues = {{std::vector<Vector3>(24, Vector3{1, 0, 0})}};
    second->SetActive(true);
    std::vector<Vector3> after;
    single->GetUVs(3, after);
    EXPECT_EQ(after, before);
}

TEST_F(ModelOutlineTest, BakedNormalsAreUsedForAListedMesh) {
    const auto cube = HardCube(2);
    GameObject* model = Model(cube, 1);
    model->SetActive(false);
    auto* outline = model->AddComponent<ModelOutline>();
    // One normal per vertex of the 24-vertex cube. All point up, which smoothing would not give,
    // so a match proves that the baked list was used.
    const std::vector<Vector3> baked(24, Vector3{0, 1, 0});
    outline->bakeKeys = {cube};
    outline->bakeValues = {{baked}};
    model->SetActive(true);
    std::vector<Vector3> channel3;
    cube->GetUVs(3, channel3);
    EXPECT_EQ(channel3, baked);
    EXPECT_EQ(cube->subMeshCount(), 2);  // more submeshes than materials: left alone
}

TEST_F(ModelOutlineTest, WidthChangeReachesTheFillMaterialOnTheNextFrameOnly) {
    auto* outline = Model(HardCube(1), 1)->AddComponent<ModelOutline>();
    // A reference to the component's own instance, so the test sees each value as soon as it is
    // pushed.
    Material& fill = *outline->outlineFillMaterial;
    EXPECT_EQ(fill.GetFloat("_OutlineWidth"), 9.0f);  // as loaded, before the first frame
    // The first frame replaces the file's 9 with the component's width of 1.
    world_.StepFrames(1);
    EXPECT_EQ(fill.GetFloat("_OutlineWidth"), 1.0f);

    // The setter does not touch the material; the new width waits for the next frame.
    outline->SetOutlineWidth(4.0f);
    EXPECT_EQ(fill.GetFloat("_OutlineWidth"), 1.0f);
    world_.StepFrames(1);
    EXPECT_EQ(fill.GetFloat("_OutlineWidth"), 4.0f);
    // Nothing changed since: later frames push nothing.
    fill.SetFloat("_OutlineWidth", 99.0f);
    // 99 was written without the component knowing. If it pushed its width every frame, the value
    // would be back at 4.
    world_.StepFrames(2);
    EXPECT_EQ(fill.GetFloat("_OutlineWidth"), 99.0f);
}

TEST_F(ModelOutlineTest, ModeTable) {
    using M = ModelOutline::Mode;
    struct Row {
        M mode;
        float maskZ, fillZ, width;
    };
    // The width passed in is 2.5 for every row, but SilhouetteOnly writes 0, so that mode ignores
    // the outline width.
    const Row rows[] = {{M::OutlineAll, 8, 8, 2.5f},
                        {M::OutlineVisible, 8, 4, 2.5f},
                        {M::OutlineHidden, 8, 5, 2.5f},
                        {M::OutlineAndSilhouette, 4, 8, 2.5f},
                        {M::SilhouetteOnly, 4, 5, 0.0f}};
    for (const Row& row : rows) {
        // New materials for each row, so a property that a mode failed to write could not pass
        // with the value of the row before.
        Material mask, fill;
        ModelOutline::UpdateMaterialProperties(row.mode, {1, 0, 0, 1}, 2.5f, mask, fill);
        EXPECT_EQ(mask.GetFloat("_ZTest"), row.maskZ) << static_cast<int>(row.mode);
        EXPECT_EQ(fill.GetFloat("_ZTest"), row.fillZ) << static_cast<int>(row.mode);
        EXPECT_EQ(fill.GetFloat("_OutlineWidth"), row.width) << static_cast<int>(row.mode);
        EXPECT_EQ(fill.GetColor("_OutlineColor"), (Color{1, 0, 0, 1}));
    }
}

TEST_F(ModelOutlineTest, MissingMaterialFilesAreReportedOnceEach) {
    // This folder is never created, so neither material file can be found.
    world_.SetContentRoot(world_.dataDir() / "empty");
    LogCapture log;
    auto* outline = Model(HardCube(1), 1)->AddComponent<ModelOutline>();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Materials/OutlineMask"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Materials/OutlineFill"), 1);
    // The material still exists under its usual name, so later code has an object to work with
    // despite the logged error.
    EXPECT_EQ(outline->outlineMaskMaterial->name, "OutlineMask (Instance)");
}

TEST_F(ModelOutlineTest, EditorBakingKeepsTheListsInStep) {
    // Two meshes with equal contents but separate identities. The bake list compares pointers, so
    // b is not taken for a duplicate of a.
    const auto a = HardCube(1);
    const auto b = HardCube(1);
    GameObject* model = Model(a, 1);
    model->SetActive(false);
    Model(b, 1, "Child")->transform()->SetParent(model->transform());
    // Uses the root's mesh again. The meshes of root and children are a, b and a, and the list
    // keeps the first of each: {a, b}.
    Model(a, 1, "Again")->transform()->SetParent(model->transform());
    auto* outline = model->AddComponent<ModelOutline>();
    outline->precomputeOutline = true;
    // Called by hand, as the editor would after a change. Baking works on the inactive object,
    // without the component having started.
    outline->OnValidate();
    EXPECT_TRUE(outline->needsUpdate);
    EXPECT_EQ(outline->bakeKeys, (std::vector<std::shared_ptr<Mesh>>{a, b}));
    ASSERT_EQ(outline->bakeValues.size(), 2u);
    EXPECT_EQ(outline->bakeValues[1].data, OutlineGeometry::SmoothNormals(b->vertices, b->normals));

    outline->OnValidate();  // already baked: left alone
    EXPECT_EQ(outline->bakeKeys.size(), 2u);
    // Leaves two keys with one value. The lists are matched by index, so unequal lengths make both
    // unusable, and they are rebuilt as a whole.
    outline->bakeValues.pop_back();  // out of step: dropped and baked again
    outline->OnValidate();
    EXPECT_EQ(outline->bakeKeys.size(), 2u);
    EXPECT_EQ(outline->bakeValues.size(), 2u);
    outline->precomputeOutline = false;  // switched off: dropped
    outline->OnValidate();
    EXPECT_TRUE(outline->bakeKeys.empty());
    EXPECT_TRUE(outline->bakeValues.empty());
}

}  // namespace
}  // namespace tug

namespace tug {
namespace {

// The fill material draws the mesh once more, pushed out along the normals, under the model.
TEST(OutlineDrawingTest, FillMaterialAddsAnExpandedCopyUnderTheModel) {
    TestWorld world;
    NullRenderDevice device(200, 200);
    world.AddSystem<RenderSystem>(device);
    GameObject* cameraObject = GameObject::Create("Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->transform()->setPosition({0, 0, -10});
    cameraObject->AddComponent<Camera>()->orthographicSize = 2.0f;

    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    // Each normal points out from its corner along the diagonal, so pushing the vertices along
    // them makes the square larger.
    mesh->normals = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    GameObject* model = GameObject::Create("Model");
    model->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto* renderer = model->AddComponent<MeshRenderer>();
    renderer->sharedMaterials.push_back(std::make_shared<Material>("Body"));
    // A frame with the body material alone gives the triangle count to compare with.
    world.StepFrames(1);
    const int plain = device.lastFrameStats().triangles;

    auto fill = std::make_shared<Material>("OutlineFill", "Outline/Fill");
    fill->SetFloat("_OutlineWidth", 4.0f);
    fill->SetColor("_OutlineColor", Color{1, 0, 0, 1});
    // Added straight to the renderer without a ModelOutline, so the test covers the drawing alone.
    renderer->sharedMaterials.push_back(fill);
    world.StepFrames(1);
    // The mesh has one submesh and now two materials. The second draws its two triangles again,
    // hence plain + 2.
    EXPECT_EQ(device.lastFrameStats().triangles, plain + 2);
}

}  // namespace
}  // namespace tug
