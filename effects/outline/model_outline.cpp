/*
 * Draws an outline by adding a mask and a fill material, private to each component, to the
 * renderers of a model. Awake gathers the renderers, makes the two copies and prepares the meshes;
 * OnEnable and OnDisable then add and remove that pair, recognised by pointer. Property changes
 * only raise needsUpdate, and the next Update writes them into the copies. Mesh changes are
 * shared: the static registry lets the first outline that meets a mesh write its normals and extra
 * submesh, and later ones skip it.
 */
#include "effects/outline/model_outline.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace tug {

TUG_COMPONENT(ModelOutline, Component)

namespace {

// Registration happens as a side effect of initialising this constant at start-up; its value is
// not read here.
[[maybe_unused]] const bool kModeNames = EnumNames<ModelOutline::Mode>::Register({
    {"OutlineAll", ModelOutline::Mode::OutlineAll},
    {"OutlineVisible", ModelOutline::Mode::OutlineVisible},
    {"OutlineHidden", ModelOutline::Mode::OutlineHidden},
    {"OutlineAndSilhouette", ModelOutline::Mode::OutlineAndSilhouette},
    {"SilhouetteOnly", ModelOutline::Mode::SilhouetteOnly},
});

// This outline's own copy of a material from the resources; a missing file logs one error and
// gives an empty material, so the model still draws.
std::shared_ptr<Material> InstanceOf(const char* path) {
    std::string error;
    std::shared_ptr<Material> loaded = Material::Load(path, error);
    // Keeps what follows the last slash: "Materials/OutlineMask" gives "OutlineMask". Without a
    // slash, rfind returns npos, npos + 1 wraps to 0 and the whole path is kept.
    const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
    if (!loaded) {
        Log::Errorf("ModelOutline: cannot load the material {}: {}", path, error);
        loaded = std::make_shared<Material>(name);
    }
    // Copying keeps one outline's colour, width and depth tests from showing up on another that
    // loaded the same path.
    auto copy = std::make_shared<Material>(*loaded);
    copy->name = name + " (Instance)";
    return copy;
}

// Compares pointers, not names, so the pair belonging to another outline on the same renderer
// stays. The remaining materials keep their order, which matters because they line up with
// submeshes.
std::vector<std::shared_ptr<Material>> WithoutOutline(
    std::vector<std::shared_ptr<Material>> materials, const std::shared_ptr<Material>& mask,
    const std::shared_ptr<Material>& fill) {
    std::erase_if(materials,
                  [&](const std::shared_ptr<Material>& m) { return m == mask || m == fill; });
    return materials;
}

}  // namespace

void FieldCodec<ModelOutline::ListVector3>::Read(const nlohmann::json& j,
                                                 ModelOutline::ListVector3& out, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("data")) {
        ctx.Fail("wrong type: expected {\"data\": [[x, y, z], ...]}" + detail::Got(j));
    }
    LoadContext::Scope scope(ctx, "data");
    FieldCodec<std::vector<Vector3>>::Read(j.at("data"), out.data, ctx);
}

OutlineGeometry::MeshRegistry& ModelOutline::registeredMeshes() {
    static OutlineGeometry::MeshRegistry registry;
    return registry;
}

// Lists only the authored settings; the renderers, the material copies and needsUpdate are rebuilt
// by Awake.
void ModelOutline::Reflect(TypeBuilder<ModelOutline>& t) {
    t.field("outlineMode", &ModelOutline::outlineMode)
        .field("outlineColor", &ModelOutline::outlineColor)
        .field("outlineWidth", &ModelOutline::outlineWidth)
        .field("precomputeOutline", &ModelOutline::precomputeOutline)
        .field("bakeKeys", &ModelOutline::bakeKeys)
        .field("bakeValues", &ModelOutline::bakeValues);
}

void ModelOutline::Awake() {
    renderers.clear();
    for (Renderer* r : gameObject()->GetComponentsInChildren<Renderer>(true)) {
        renderers.emplace_back(r);
    }
    outlineMaskMaterial = InstanceOf(kMaskMaterialPath);
    outlineFillMaterial = InstanceOf(kFillMaterialPath);
    LoadSmoothNormals();
    needsUpdate = true;
}

void ModelOutline::OnEnable() {
    for (const Ref<Renderer>& r : renderers) {
        if (!r) continue;
        // Stripping before appending keeps a single pair even if it is already present: [A, B] and
        // [A, B, mask, fill] both end as [A, B, mask, fill].
        auto materials =
            WithoutOutline(r->sharedMaterials, outlineMaskMaterial, outlineFillMaterial);
        materials.push_back(outlineMaskMaterial);
        materials.push_back(outlineFillMaterial);
        r->setMaterials(std::move(materials));
    }
}

void ModelOutline::OnDisable() {
    for (const Ref<Renderer>& r : renderers) {
        if (!r) continue;
        r->setMaterials(
            WithoutOutline(r->sharedMaterials, outlineMaskMaterial, outlineFillMaterial));
    }
}

void ModelOutline::Update() {
    if (!needsUpdate) return;
    needsUpdate = false;
    UpdateMaterialProperties();
}

// OnDisable has to run before this: once the pointers are null, WithoutOutline can no longer find
// the pair in the renderers' lists.
void ModelOutline::OnDestroy() {
    outlineMaskMaterial.reset();
    outlineFillMaterial.reset();
}

void ModelOutline::UpdateMaterialProperties() {
    if (!outlineMaskMaterial || !outlineFillMaterial) return;
    UpdateMaterialProperties(outlineMode, outlineColor, outlineWidth, *outlineMaskMaterial,
                             *outlineFillMaterial);
}

void ModelOutline::UpdateMaterialProperties(Mode mode, Color color, float width, Material& mask,
                                            Material& fill) {
    fill.SetColor("_OutlineColor", color);
    float maskZ = kZTestAlways;
    float fillZ = kZTestAlways;
    switch (mode) {
        case Mode::OutlineAll:
            break;
        case Mode::OutlineVisible:
            fillZ = kZTestLessEqual;
            break;
        case Mode::OutlineHidden:
            fillZ = kZTestGreater;
            break;
        case Mode::OutlineAndSilhouette:
            maskZ = kZTestLessEqual;
            break;
        case Mode::SilhouetteOnly:
            maskZ = kZTestLessEqual;
            fillZ = kZTestGreater;
            // Changes the local parameter only, so outlineWidth survives: a width of 3 is pushed
            // as 0 here and as 3 again after a switch back to OutlineAll.
            width = 0.0f;
            break;
    }
    mask.SetFloat("_ZTest", maskZ);
    fill.SetFloat("_ZTest", fillZ);
    fill.SetFloat("_OutlineWidth", width);
}

void ModelOutline::CombineSubmeshes(Mesh& mesh, std::size_t materialCount) {
    std::vector<std::vector<int>> submeshes;
    for (int i = 0; i < mesh.subMeshCount(); ++i) submeshes.push_back(mesh.GetTriangles(i));
    if (OutlineGeometry::CombineSubmeshes(submeshes, materialCount)) {
        // The combined list is the last entry, and the mesh's current count is the next free
        // index: with submeshes 0 and 1, it becomes submesh 2.
        mesh.SetTriangles(std::move(submeshes.back()), mesh.subMeshCount());
    }
}

void ModelOutline::LoadSmoothNormals() {
    for (MeshFilter* filter : gameObject()->GetComponentsInChildren<MeshFilter>(true)) {
        const std::shared_ptr<Mesh> mesh = filter->sharedMesh;
        // Add also claims the mesh, so the first outline to reach it decides whether baked or
        // computed normals are used.
        if (!mesh || !registeredMeshes().Add(mesh->id())) continue;
        const auto baked = std::find(bakeKeys.begin(), bakeKeys.end(), mesh);
        const auto index = static_cast<std::size_t>(baked - bakeKeys.begin());
        const std::vector<Vector3> normals =
            baked != bakeKeys.end() && index < bakeValues.size()
                ? bakeValues[index].data
                : OutlineGeometry::SmoothNormals(mesh->vertices, mesh->normals);
        mesh->SetUVs(3, normals);
        if (const Renderer* renderer = filter->GetComponent<Renderer>()) {
            // Called from Awake, this count is taken before OnEnable appends this outline's own
            // pair.
            CombineSubmeshes(*mesh, renderer->sharedMaterials.size());
        }
    }
    // The engine draws no skinned meshes, so there is no second pass over skinned renderers.
}

void ModelOutline::OnValidate() {
    needsUpdate = true;
    // Keys and values are matched by index, so unequal lengths void both lists. With precomputing
    // on, 2 keys and 1 value are cleared here and baked afresh below.
    if ((!precomputeOutline && !bakeKeys.empty()) || bakeKeys.size() != bakeValues.size()) {
        bakeKeys.clear();
        bakeValues.clear();
    }
    if (precomputeOutline && bakeKeys.empty()) Bake();
}

// Appends without clearing, so both lists must be empty on entry, as OnValidate ensures.
void ModelOutline::Bake() {
    std::unordered_set<const Mesh*> seen;
    for (MeshFilter* filter : gameObject()->GetComponentsInChildren<MeshFilter>(true)) {
        const std::shared_ptr<Mesh> mesh = filter->sharedMesh;
        // A mesh shared by several filters is baked once, which keeps each key unique.
        if (!mesh || !seen.insert(mesh.get()).second) continue;
        bakeKeys.push_back(mesh);
        bakeValues.push_back({OutlineGeometry::SmoothNormals(mesh->vertices, mesh->normals)});
    }
}

}  // namespace tug
