/*
 * Holds mesh data, checks its consistency and reads it from JSON. Texture coordinates are stored
 * as four components whatever width the caller uses, and the SetUVs and GetUVs overloads widen or
 * narrow them. Setters accept data in any order and do not compare sizes, so a mesh may be
 * inconsistent while it is being built; Validate is the check, and Parse runs it before returning
 * a mesh. Load adds a weak-pointer cache on top.
 */
#include "engine/render/mesh.h"

#include <atomic>
#include <fstream>
#include <map>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/json_asset_file.h"

namespace tug {
namespace {

std::uint64_t NextId() {
    // Ids start at 1, so 0 is never handed out. The atomic increment gives meshes created on
    // different threads different ids.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

std::map<std::string, std::weak_ptr<Mesh>>& Cache() {
    // Entries do not own their meshes, so a mesh is freed once its last user lets go.
    static std::map<std::string, std::weak_ptr<Mesh>> cache;
    return cache;
}

bool BadChannel(int channel) {
    // Returns true for a bad channel, so callers can leave at once. The 4 must match kChannels,
    // the size of uvs_, which callers index right after this check.
    if (channel >= 0 && channel < 4) return false;
    Log::Errorf("MESH: texture-coordinate channel {} does not exist (use 0 to 3)", channel);
    return true;
}

}  // namespace

Mesh::Mesh() : id_(NextId()) {}

// A copy is a separate mesh and takes a new id. Declaring this constructor also means there is no
// implicit move, so std::move on a mesh copies it and gives a new id too.
Mesh::Mesh(const Mesh& other)
    : name(other.name),
      vertices(other.vertices),
      normals(other.normals),
      colors(other.colors),
      uvs_(other.uvs_),
      submeshes_(other.submeshes_),
      id_(NextId()) {}

// The target keeps its own id_, since it is still the same mesh with new contents. Code that
// compares ids therefore cannot notice an assignment.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    name = other.name;
    vertices = other.vertices;
    normals = other.normals;
    colors = other.colors;
    uvs_ = other.uvs_;
    submeshes_ = other.submeshes_;
    return *this;
}

void Mesh::SetUVs(int channel, const std::vector<Vector2>& uvs) {
    // A bad channel is logged and leaves the stored coordinates untouched.
    if (BadChannel(channel)) return;
    auto& out = uvs_[static_cast<std::size_t>(channel)];
    out.clear();
    for (const Vector2& v : uvs) out.push_back({v.x, v.y, 0.0f, 0.0f});
}

void Mesh::SetUVs(int channel, const std::vector<Vector3>& uvs) {
    if (BadChannel(channel)) return;
    auto& out = uvs_[static_cast<std::size_t>(channel)];
    out.clear();
    for (const Vector3& v : uvs) out.push_back({v.x, v.y, v.z, 0.0f});
}

void Mesh::SetUVs(int channel, const std::vector<Vector4>& uvs) {
    if (BadChannel(channel)) return;
    uvs_[static_cast<std::size_t>(channel)] = uvs;
}

void Mesh::GetUVs(int channel, std::vector<Vector2>& out) const {
    // Cleared before the channel check, so a bad channel gives an empty result and not the
    // caller's old data.
    out.clear();
    if (BadChannel(channel)) return;
    for (const Vector4& v : uvs_[static_cast<std::size_t>(channel)]) out.push_back({v.x, v.y});
}

void Mesh::GetUVs(int channel, std::vector<Vector3>& out) const {
    out.clear();
    if (BadChannel(channel)) return;
    for (const Vector4& v : uvs_[static_cast<std::size_t>(channel)]) out.push_back({v.x, v.y, v.z});
}

void Mesh::GetUVs(int channel, std::vector<Vector4>& out) const {
    out.clear();
    if (BadChannel(channel)) return;
    out = uvs_[static_cast<std::size_t>(channel)];
}

const std::vector<Vector4>& Mesh::uv(int channel) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<Vector4> empty;
    if (BadChannel(channel)) return empty;
    return uvs_[static_cast<std::size_t>(channel)];
}

void Mesh::setSubMeshCount(int count) {
    submeshes_.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
}

// Indices are stored unchecked, so triangles may be set before their vertices; Validate finds the
// bad ones later.
void Mesh::SetTriangles(std::vector<int> triangles, int submesh) {
    if (submesh < 0) {
        Log::Errorf("MESH: submesh {} does not exist", submesh);
        return;
    }
    if (static_cast<std::size_t>(submesh) >= submeshes_.size()) {
        // Submeshes in between are created empty: setting submesh 3 on a mesh that has one makes
        // four, with 1 and 2 empty.
        submeshes_.resize(static_cast<std::size_t>(submesh) + 1);
    }
    submeshes_[static_cast<std::size_t>(submesh)] = std::move(triangles);
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    static const std::vector<int> empty;
    // A bad index is not logged. The reference returned below is into the list itself, so resizing
    // the submesh list can invalidate it.
    if (submesh < 0 || static_cast<std::size_t>(submesh) >= submeshes_.size()) return empty;
    return submeshes_[static_cast<std::size_t>(submesh)];
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    // Indices need no offset when joined, as all submeshes index the same vertex list. The submesh
    // boundaries are lost.
    for (const auto& s : submeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

// The name and id stay, so the mesh can be refilled under the same identity.
void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    colors.clear();
    for (auto& channel : uvs_) channel.clear();
    submeshes_.clear();
}

// Stops at the first problem, so error describes one fault even when there are several. On success
// error is left as it was.
bool Mesh::Validate(std::string& error) const {
    const int n = vertexCount();
    for (std::size_t s = 0; s < submeshes_.size(); ++s) {
        const auto& tris = submeshes_[s];
        // Each triangle takes three indices, so 7 indices would leave one over.
        if (tris.size() % 3 != 0) {
            error = "submesh " + std::to_string(s) + " has " + std::to_string(tris.size()) +
                    " indices, not a multiple of 3";
            return false;
        }
        for (std::size_t i = 0; i < tris.size(); ++i) {
            if (tris[i] < 0 || tris[i] >= n) {
                error = "submesh " + std::to_string(s) + " index " + std::to_string(i) + " is " +
                        std::to_string(tris[i]) + " but the mesh has " + std::to_string(n) +
                        " vertices";
                return false;
            }
        }
    }
    auto sized = [&](std::size_t size, const char* what) {
        // Per-vertex lists are optional: empty passes, but a list in use needs exactly one entry
        // per vertex.
        if (size == 0 || size == vertices.size()) return true;
        error = std::string(what) + " has " + std::to_string(size) + " entries for " +
                std::to_string(vertices.size()) + " vertices";
        return false;
    };
    if (!sized(normals.size(), "normals") || !sized(colors.size(), "colors")) return false;
    for (int c = 0; c < kChannels; ++c) {
        std::string what = "uv" + std::to_string(c);
        if (!sized(uvs_[static_cast<std::size_t>(c)].size(), what.c_str())) return false;
    }
    return true;
}

std::shared_ptr<Mesh> Mesh::Parse(const nlohmann::json& document, const std::string& source) {
    LoadContext ctx(source);
    if (!document.is_object()) ctx.Fail("wrong type: expected a mesh object");
    auto mesh = std::make_shared<Mesh>();
    for (auto it = document.begin(); it != document.end(); ++it) {
        LoadContext::Scope scope(ctx, it.key());
        const std::string& key = it.key();
        if (key == "name") {
            FieldCodec<std::string>::Read(it.value(), mesh->name, ctx);
        } else if (key == "vertices") {
            FieldCodec<std::vector<Vector3>>::Read(it.value(), mesh->vertices, ctx);
        } else if (key == "normals") {
            FieldCodec<std::vector<Vector3>>::Read(it.value(), mesh->normals, ctx);
        } else if (key == "colors") {
            // Matches exactly uv0 to uv3; uv4 or uv10 falls through to the unknown-field error.
            FieldCodec<std::vector<Color>>::Read(it.value(), mesh->colors, ctx);
        } else if (key.size() == 3 && key.rfind("uv", 0) == 0 && key[2] >= '0' && key[2] <= '3') {
            // Read as three components, so SetUVs stores the fourth as 0; a full four-component
            // channel can be set only from code.
            std::vector<Vector3> uvs;
            FieldCodec<std::vector<Vector3>>::Read(it.value(), uvs, ctx);
            mesh->SetUVs(key[2] - '0', uvs);
        } else if (key == "submeshes") {
            std::vector<std::vector<int>> subs;
            FieldCodec<std::vector<std::vector<int>>>::Read(it.value(), subs, ctx);
            mesh->submeshes_ = std::move(subs);
        } else {
            ctx.Fail("unknown field '" + key +
                     "' in a mesh (name, vertices, normals, colors, uv0..uv3, submeshes)");
        }
    }
    std::string error;
    // Runs after the loop because keys may come in any order, and submeshes may be read before the
    // vertices they index.
    if (!mesh->Validate(error)) ctx.FailAt("", error);
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Load(const std::string& path, std::string& error) {
    return detail::LoadJsonAsset<Mesh>(path, "mesh", Cache(), error);
}

void UseMeshFiles() {
    // Mesh paths met by the resolver go through Load, and so share its cache with direct calls.
    AssetResolver<Mesh>::Set(
        [](const std::string& path, std::string& error) { return Mesh::Load(path, error); });
}

}  // namespace tug
