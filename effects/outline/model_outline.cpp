#include "effects/outline/model_outline.h"

#include <unordered_set>

namespace tug {

OutlineGeometry::MeshRegistry& ModelOutline::registeredMeshes() {
    static OutlineGeometry::MeshRegistry registry;
    return registry;
}

void ModelOutline::LoadSmoothNormals(const std::vector<OutlineMeshUse>& meshFilters,
                                     const std::vector<OutlineMeshUse>& skinnedMeshes) {
    for (const OutlineMeshUse& use : meshFilters) {
        OutlineMesh* mesh = use.mesh;
        if (mesh == nullptr || !registeredMeshes().Add(mesh->id)) continue;
        const auto baked = std::find(bakeKeys.begin(), bakeKeys.end(), mesh->id);
        const auto index = static_cast<std::size_t>(baked - bakeKeys.begin());
        if (baked != bakeKeys.end() && index < bakeValues.size()) {
            mesh->uv3 = bakeValues[index].data;
        } else {
            mesh->uv3 = OutlineGeometry::SmoothNormals(mesh->vertices, mesh->normals);
        }
        if (use.rendererMaterialCount >= 0) {
            OutlineGeometry::CombineSubmeshes(mesh->submeshes,
                                              static_cast<std::size_t>(use.rendererMaterialCount));
        }
    }
    for (const OutlineMeshUse& use : skinnedMeshes) {
        OutlineMesh* mesh = use.mesh;
        if (mesh == nullptr || !registeredMeshes().Add(mesh->id)) continue;
        mesh->uv3.assign(mesh->vertices.size(), Vector3::zero());
        OutlineGeometry::CombineSubmeshes(
            mesh->submeshes, static_cast<std::size_t>(std::max(use.rendererMaterialCount, 0)));
    }
}

void ModelOutline::OnValidate(const std::vector<const OutlineMesh*>& meshesInModel) {
    needsUpdate = true;
    if ((!precomputeOutline && !bakeKeys.empty()) || bakeKeys.size() != bakeValues.size()) {
        bakeKeys.clear();
        bakeValues.clear();
    }
    if (precomputeOutline && bakeKeys.empty()) Bake(meshesInModel);
}

void ModelOutline::Bake(const std::vector<const OutlineMesh*>& meshesInModel) {
    std::unordered_set<std::uint64_t> seen;
    for (const OutlineMesh* mesh : meshesInModel) {
        if (mesh == nullptr || !seen.insert(mesh->id).second) continue;
        bakeKeys.push_back(mesh->id);
        bakeValues.push_back({OutlineGeometry::SmoothNormals(mesh->vertices, mesh->normals)});
    }
}

}  // namespace tug
