#pragma once
// ModelOutline: a coloured outline around a mesh model and its children.
//
// Two extra materials go on every renderer of the model: a mask ("Materials/OutlineMask") that
// marks the model's own pixels and a fill ("Materials/OutlineFill") that draws the model again,
// pushed out along smoothed normals by the width, only where the mask does not cover it. The
// mode picks the depth tests of the two passes. Smoothed normals are written once per mesh and
// run into texture channel 3, where the fill reads them; a mesh with several submeshes also gets
// one submesh of all its triangles so the two appended materials draw the whole model.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/outline/outline_geometry.h"
#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace tug {

template <class T>
class TypeBuilder;
class Material;
class Mesh;
class Renderer;

class ModelOutline : public MonoBehaviour {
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
        bool operator==(const ListVector3&) const = default;
    };

    /// Depth-comparison codes of the graphics pipeline held by "_ZTest".
    static constexpr float kZTestLessEqual = 4.0f;
    static constexpr float kZTestGreater = 5.0f;
    static constexpr float kZTestAlways = 8.0f;
    static constexpr const char* kMaskMaterialPath = "Materials/OutlineMask";
    static constexpr const char* kFillMaterialPath = "Materials/OutlineFill";

    /// Meshes already given smoothed normals in this run, shared by every outline; never emptied.
    static OutlineGeometry::MeshRegistry& registeredMeshes();

    static void Reflect(TypeBuilder<ModelOutline>& t);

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

    // ---- lifecycle ----
    /// Collects the renderers, makes this outline's own copies of the two materials and writes
    /// the smoothed normals.
    void Awake() override;
    /// Appends the mask and then the fill to every renderer's materials.
    void OnEnable() override;
    /// Takes the two materials out again.
    void OnDisable() override;
    /// Pushes the material properties when a property changed since the last push.
    void Update() override;
    /// Drops the two material copies.
    void OnDestroy() override;

    /// Fill "_OutlineColor", then the two "_ZTest" codes and the fill "_OutlineWidth" by mode.
    void UpdateMaterialProperties();
    static void UpdateMaterialProperties(Mode mode, Color color, float width, Material& mask,
                                         Material& fill);

    /// Gives each mesh of the model its smoothed normals (baked when listed in `bakeKeys`, else
    /// computed) unless another outline already did.
    void LoadSmoothNormals();
    /// One extra submesh of all triangles when there are several submeshes and enough materials.
    static void CombineSubmeshes(Mesh& mesh, std::size_t materialCount);

    // ---- editor ----
    /// Runs when a value is changed in the editor: asks for a push, drops bake lists that no
    /// longer fit, and bakes when precomputing is on and nothing is baked yet.
    void OnValidate();
    /// Computes the smoothed normals of each distinct mesh of the model into the bake lists.
    void Bake();

    // ---- fields, as declared ----
    Mode outlineMode = Mode::OutlineAll;
    Color outlineColor = Color::white();
    float outlineWidth = 1.0f;
    bool precomputeOutline = false;
    std::vector<std::shared_ptr<Mesh>> bakeKeys;
    std::vector<ListVector3> bakeValues;
    std::vector<Ref<Renderer>> renderers;
    std::shared_ptr<Material> outlineMaskMaterial;
    std::shared_ptr<Material> outlineFillMaterial;
    bool needsUpdate = false;
};

/// {"data": [[x, y, z], ...]} in a scene or template.
template <>
struct FieldCodec<ModelOutline::ListVector3> {
    static void Read(const nlohmann::json& j, ModelOutline::ListVector3& out, LoadContext& ctx);
};

}  // namespace tug
