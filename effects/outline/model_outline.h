#pragma once
// ModelOutline: the state and steps of the coloured outline drawn around a mesh model.
//
// Two extra materials go on every renderer of the model: a mask that marks the model's own
// pixels and a fill that draws the model again, pushed out along smoothed normals by the width,
// only where the mask does not cover it. The mode picks the depth tests of the two passes.
//
// This class holds the outline's fields and does its work on plain mesh and material data; the
// scene component that collects renderers and mesh filters hands them in.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "effects/outline/outline_geometry.h"
#include "engine/math/vector.h"

namespace tug {

/// What the outline needs of a mesh: its identity, geometry, submeshes and texture channel 3.
struct OutlineMesh {
    std::uint64_t id = 0;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<std::vector<int>> submeshes;
    /// Texture-coordinate channel 3, where the fill material reads the smoothed normals.
    std::vector<Vector3> uv3;
};

/// A mesh of the model as the outline meets it: through a mesh filter (with the material count
/// of a renderer on the same object, or -1 when there is none) or a skinned-mesh renderer.
struct OutlineMeshUse {
    OutlineMesh* mesh = nullptr;
    int rendererMaterialCount = -1;
};

/// Named material properties, the part of a material the outline writes.
struct OutlineMaterial {
    std::string name;
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;

    void SetFloat(const std::string& property, float value) { floats[property] = value; }
    void SetColor(const std::string& property, Color value) { colors[property] = value; }
    float GetFloat(const std::string& property) const {
        auto it = floats.find(property);
        return it == floats.end() ? 0.0f : it->second;
    }
    Color GetColor(const std::string& property) const {
        auto it = colors.find(property);
        return it == colors.end() ? Color{} : it->second;
    }
};

class ModelOutline {
  public:
    enum class Mode {
        OutlineAll = 0,
        OutlineVisible = 1,
        OutlineHidden = 2,
        OutlineAndSilhouette = 3,
        SilhouetteOnly = 4
    };

    /// The smoothed normals of one mesh, one per vertex.
    struct ListVector3 {
        std::vector<Vector3> data;
    };

    /// Depth-comparison codes of the graphics pipeline held by "_ZTest".
    static constexpr float kZTestLessEqual = 4.0f;
    static constexpr float kZTestGreater = 5.0f;
    static constexpr float kZTestAlways = 8.0f;

    static constexpr const char* kMaskMaterialPath = "Materials/OutlineMask";
    static constexpr const char* kFillMaterialPath = "Materials/OutlineFill";
    static constexpr const char* kMaskInstanceName = "OutlineMask (Instance)";
    static constexpr const char* kFillInstanceName = "OutlineFill (Instance)";

    /// Meshes already given smoothed normals in this run, shared by every outline; never emptied.
    static OutlineGeometry::MeshRegistry& registeredMeshes();

    // ---- properties: writing stores the value and asks for a push on the next frame ----
    Mode OutlineMode() const { return outlineMode; }
    void SetOutlineMode(Mode mode) {
        outlineMode = mode;
        needsUpdate = true;
    }
    Color OutlineColor() const { return outlineColor; }
    void SetOutlineColor(Color color) {
        outlineColor = color;
        needsUpdate = true;
    }
    float OutlineWidth() const { return outlineWidth; }
    void SetOutlineWidth(float width) {
        outlineWidth = width;
        needsUpdate = true;
    }

    // ---- creation ----
    /// Gives every mesh of the model its smoothed normals in channel 3 (from `bakeValues` when the
    /// mesh is in `bakeKeys`, else computed), once per mesh and run, and adds the all-triangles
    /// submesh where the renderer's materials call for it. Skinned meshes get zero vectors.
    void LoadSmoothNormals(const std::vector<OutlineMeshUse>& meshFilters,
                           const std::vector<OutlineMeshUse>& skinnedMeshes);

    // ---- every frame ----
    /// Pushes the material properties when a property changed since the last push.
    template <class Material>
    bool Update(Material& mask, Material& fill) {
        if (!needsUpdate) return false;
        needsUpdate = false;
        UpdateMaterialProperties(mask, fill);
        return true;
    }

    /// Fill "_OutlineColor", then the two "_ZTest" codes and the fill "_OutlineWidth" by mode.
    template <class Material>
    void UpdateMaterialProperties(Material& mask, Material& fill) const {
        fill.SetColor("_OutlineColor", outlineColor);
        float maskZ = kZTestAlways;
        float fillZ = kZTestAlways;
        float width = outlineWidth;
        switch (outlineMode) {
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
                width = 0.0f;
                break;
        }
        mask.SetFloat("_ZTest", maskZ);
        fill.SetFloat("_ZTest", fillZ);
        fill.SetFloat("_OutlineWidth", width);
    }

    // ---- enable / disable ----
    /// The renderer's materials with the mask and then the fill appended.
    template <class Handle>
    static std::vector<Handle> WithOutline(std::vector<Handle> materials, Handle mask,
                                           Handle fill) {
        materials.push_back(mask);
        materials.push_back(fill);
        return materials;
    }
    /// The renderer's materials with the two outline materials taken out again.
    template <class Handle>
    static std::vector<Handle> WithoutOutline(std::vector<Handle> materials, Handle mask,
                                              Handle fill) {
        std::erase_if(materials, [&](const Handle& m) { return m == mask || m == fill; });
        return materials;
    }

    // ---- editor ----
    /// Runs when a value of the component is changed in the editor: asks for a push, drops bake
    /// lists that no longer fit, and bakes the distinct meshes of the model when precomputing is
    /// on and nothing is baked yet.
    void OnValidate(const std::vector<const OutlineMesh*>& meshesInModel);
    void Bake(const std::vector<const OutlineMesh*>& meshesInModel);

    // ---- fields, as declared ----
    Mode outlineMode = Mode::OutlineAll;
    Color outlineColor = Color::white();
    float outlineWidth = 1.0f;
    bool precomputeOutline = false;
    std::vector<std::uint64_t> bakeKeys;
    std::vector<ListVector3> bakeValues;
    bool needsUpdate = false;
};

}  // namespace tug
