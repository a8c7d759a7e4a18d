/*
 * Turns the mesh on a game object into coloured triangles in output pixels. MeshFilter holds the
 * mesh pointer and a flag that tells whether the filter already has a mesh of its own to edit.
 * MeshRenderer looks the filter up on its own object for each draw or bounds query and reads the
 * shared pointer directly, so drawing never causes a copy. A draw projects the vertices once, then
 * appends outline copies and one tinted copy per non-empty submesh to the context's batch.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace tug {

TUG_COMPONENT(MeshFilter, Component)

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) {
    t.field("sharedMesh", &MeshFilter::sharedMesh);
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    // With no mesh the flag stays false and null is returned, so a mesh assigned later is still
    // copied on the first call after that.
    if (!ownMesh_ && sharedMesh) {
        auto copy = std::make_shared<Mesh>(*sharedMesh);
        // The suffix is added once: "Rock" becomes "Rock Instance", and a copy of that copy keeps
        // the same name.
        if (copy->name.find(" Instance") == std::string::npos) copy->name += " Instance";
        // Only this filter's pointer moves to the copy; other filters go on holding the original.
        sharedMesh = std::move(copy);
        ownMesh_ = true;
    }
    return sharedMesh;
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> value) {
    sharedMesh = std::move(value);
    // Counts the given mesh as this filter's own without copying it, so mesh() returns this very
    // object.
    ownMesh_ = true;
}

TUG_COMPONENT(MeshRenderer, Renderer)

void MeshRenderer::Draw(RenderContext& context) {
    const MeshFilter* filter = gameObject()->GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->sharedMesh) return;
    const Mesh& mesh = *filter->sharedMesh;
    const int n = mesh.vertexCount();
    if (n == 0 || mesh.subMeshCount() == 0) return;

    const Transform* t = transform();
    const Affine2& toPixels = context.worldToPixels();
    // Cleared but kept as a member so its storage is reused; entry k must match mesh vertex k
    // below.
    pixels_.clear();
    for (const Vector3& v : mesh.vertices) {
        Vector3 world = t->TransformPoint(v);
        pixels_.push_back(toPixels.Apply({world.x, world.y}));
    }
    // Colours and texture coordinates are optional and count only with exactly one entry per
    // vertex; otherwise the tint alone and a zero coordinate are used.
    const bool vertexColours = mesh.colors.size() == mesh.vertices.size();
    const auto& uv0 = mesh.uv(0);
    const bool hasUv = uv0.size() == mesh.vertices.size();

    GeometryBatch& batch = context.batch();
    // Outline fill materials draw the mesh again underneath, pushed out along the smoothed
    // normals kept in texture channel 3 (or the plain normals) by "_OutlineWidth" pixels, in
    // "_OutlineColor". The model drawn on top masks its own pixels, so only the rim shows.
    const auto& smooth = mesh.uv(3);
    const bool hasSmooth = smooth.size() == mesh.vertices.size();
    const bool hasNormals = mesh.normals.size() == mesh.vertices.size();
    // Runs before the submesh loop so the outline triangles come earlier in the batch. Each
    // matching material outlines all submeshes, whatever its own slot.
    for (const auto& material : sharedMaterials) {
        if (!material || material->shader != "Outline/Fill" || (!hasSmooth && !hasNormals))
            continue;
        const float width = material->GetFloat("_OutlineWidth");
        const Color32 colour = material->GetColor("_OutlineColor").to32();
        const int base = static_cast<int>(batch.vertices.size());
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            Vector3 normal =
                hasSmooth ? Vector3{smooth[k].x, smooth[k].y, smooth[k].z} : mesh.normals[k];
            Vector3 worldNormal = t->TransformDirection(normal);
            Vector2 a = toPixels.Apply({0.0f, 0.0f});
            Vector2 b = toPixels.Apply({worldNormal.x, worldNormal.y});
            // Subtracting the projected origin cancels the translation, and normalizing cancels
            // the zoom, so the width stays in pixels. With 96 pixels per unit and offset (270,
            // 480), normal (0, 1, 0) gives b = (270, 384) and dir = (0, -1): a width of 3 moves
            // the vertex 3 pixels up.
            Vector2 dir = (b - a).normalized();
            batch.vertices.push_back({pixels_[k] + dir * width, colour, Vector2{}});
        }
        for (int sub = 0; sub < mesh.subMeshCount(); ++sub) {
            const std::vector<int>& tris = mesh.GetTriangles(sub);
            // Leftover indices that do not fill a triangle are ignored: 7 indices give two
            // triangles.
            for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
                // Checked before base is added, because a bad index could then land in another
                // copy's vertices: with base 8, index -1 would become 7.
                if (tris[k] < 0 || tris[k] >= n || tris[k + 1] < 0 || tris[k + 1] >= n ||
                    tris[k + 2] < 0 || tris[k + 2] >= n) {
                    continue;
                }
                batch.indices.push_back(base + tris[k]);
                batch.indices.push_back(base + tris[k + 1]);
                batch.indices.push_back(base + tris[k + 2]);
            }
        }
    }
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const std::vector<int>& tris = mesh.GetTriangles(s);
        if (tris.empty()) continue;
        Color tint = Color::white();
        if (!sharedMaterials.empty()) {
            // The last material serves the remaining submeshes: three submeshes with two materials
            // use 0, 1, 1. A null material leaves the tint white.
            const auto& m = sharedMaterials[std::min<std::size_t>(static_cast<std::size_t>(s),
                                                                  sharedMaterials.size() - 1)];
            if (m) tint = m->color();
        }
        // Each submesh gets its own copy of the vertices so it can carry its material's tint.
        const int base = static_cast<int>(batch.vertices.size());
        for (int i = 0; i < n; ++i) {
            Color c = vertexColours ? tint * mesh.colors[static_cast<std::size_t>(i)] : tint;
            // Flips v, since v runs downwards in the batch: 0.25 becomes 0.75.
            Vector2 uv = hasUv ? Vector2{uv0[static_cast<std::size_t>(i)].x,
                                         1.0f - uv0[static_cast<std::size_t>(i)].y}
                               : Vector2{};
            batch.vertices.push_back({pixels_[static_cast<std::size_t>(i)], c.to32(), uv});
        }
        for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
            if (tris[k] < 0 || tris[k] >= n || tris[k + 1] < 0 || tris[k + 1] >= n ||
                tris[k + 2] < 0 || tris[k + 2] >= n) {
                continue;  // Validate() reports these; drawing skips them
            }
            batch.indices.push_back(base + tris[k]);
            batch.indices.push_back(base + tris[k + 1]);
            batch.indices.push_back(base + tris[k + 2]);
        }
    }
    context.Submit(batch);
}

bool MeshRenderer::WorldBounds(Rect& out) const {
    const MeshFilter* filter = gameObject()->GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->sharedMesh || filter->sharedMesh->vertices.empty()) {
        return false;
    }
    const Transform* t = transform();
    // Starts inside out so the first vertex replaces both corners. Vertices at (1, 2) and (4, 0)
    // end as lo (1, 0) and hi (4, 2), giving the rectangle {1, 0, 3, 2}.
    Vector2 lo{1e30f, 1e30f};
    Vector2 hi{-1e30f, -1e30f};
    for (const Vector3& v : filter->sharedMesh->vertices) {
        Vector3 w = t->TransformPoint(v);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    out = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return true;
}

}  // namespace tug
