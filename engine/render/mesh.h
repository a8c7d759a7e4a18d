#pragma once
// Mesh: vertices with normals, colours and four texture-coordinate channels, and submeshes of
// triangle indices (one material each). Drawn by a MeshRenderer through the MeshFilter on the
// same object, projected straight onto the 2D view (x, y; z only orders).
//
// In data a mesh is a path to content/<path>.json:
//   {"vertices": [[x, y, z], ...], "normals": [...], "colors": ["#RRGGBB", ...],
//    "uv0": [[u, v], ...], "submeshes": [[0, 1, 2, ...], ...]}
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/math/vector.h"

namespace tug {

class Mesh {
  public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Color> colors;  ///< per vertex; empty means white

    /// Process-unique id, never reused (lets code tell meshes apart like an instance id).
    std::uint64_t id() const { return id_; }

    // ---- texture coordinates, channels 0..3, up to four components each ----
    void SetUVs(int channel, const std::vector<Vector2>& uvs);
    void SetUVs(int channel, const std::vector<Vector3>& uvs);
    void SetUVs(int channel, const std::vector<Vector4>& uvs);
    /// Channel `channel` as 2, 3 or 4 components (missing ones read 0); empty for a bad channel.
    void GetUVs(int channel, std::vector<Vector2>& out) const;
    void GetUVs(int channel, std::vector<Vector3>& out) const;
    void GetUVs(int channel, std::vector<Vector4>& out) const;
    const std::vector<Vector4>& uv(int channel) const;

    // ---- submeshes ----
    int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
    /// Resizes the submesh list (new ones empty, extra ones dropped).
    void setSubMeshCount(int count);
    /// Replaces one submesh's triangles (index triples into `vertices`); grows the list when
    /// `submesh` is past its end.
    void SetTriangles(std::vector<int> triangles, int submesh = 0);
    /// One submesh's triangles; empty for a bad index.
    const std::vector<int>& GetTriangles(int submesh) const;
    /// Every submesh's triangles, one after another.
    std::vector<int> triangles() const;
    int vertexCount() const { return static_cast<int>(vertices.size()); }
    /// Drops every vertex, channel and submesh.
    void Clear();

    /// Checks every index against the vertex count; false with `error` set.
    bool Validate(std::string& error) const;

    /// Reads content/<path>.json (cached while in use); null with `error` set.
    static std::shared_ptr<Mesh> Load(const std::string& path, std::string& error);
    /// Reads a mesh document; throws ContentError naming `source` and the place.
    static std::shared_ptr<Mesh> Parse(const nlohmann::json& document, const std::string& source);

    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

  private:
    static constexpr int kChannels = 4;
    std::array<std::vector<Vector4>, kChannels> uvs_;
    std::vector<std::vector<int>> submeshes_;
    std::uint64_t id_;
};

/// Sets AssetResolver<Mesh> to Mesh::Load (done by RegisterRenderTypes).
void UseMeshFiles();

}  // namespace tug
