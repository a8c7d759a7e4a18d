#pragma once
// The mesh work behind the model outline: smoothed normals and the extra all-triangles submesh.
//
// The fill pass draws the model again pushed out along its normals. Where a hard edge splits a
// corner into several vertices with different normals, pushing each along its own normal would
// tear the outline open, so every vertex of a shared position gets the normalised sum of their
// normals instead ("smoothed normals", kept in texture channel 3 where the fill shader reads
// them).
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/math/vector.h"

namespace tug::OutlineGeometry {

/// A copy of `normals` (one per vertex) in which the vertices that share one exact position all
/// get the normalised sum of their normals, or the zero vector when the sum's length is at most
/// 0.00001. Vertices at a position that occurs once keep their own normal. 0 and -0 count as
/// the same coordinate.
std::vector<Vector3> SmoothNormals(const std::vector<Vector3>& vertices,
                                   const std::vector<Vector3>& normals);

/// When there is more than one submesh and no more submeshes than materials, appends one
/// submesh holding every triangle of all submeshes (so the two outline materials, appended after
/// the model's own, draw the whole model). Otherwise leaves the list alone. Returns true when it
/// added one.
bool CombineSubmeshes(std::vector<std::vector<int>>& submeshes, std::size_t materialCount);

/// The meshes whose smoothed normals have been written in this run, shared by every outline:
/// a mesh is processed once, by the first outline that meets it, and never again.
class MeshRegistry {
  public:
    /// True the first time `meshId` is seen.
    bool Add(std::uint64_t meshId) { return ids_.insert(meshId).second; }
    bool Contains(std::uint64_t meshId) const { return ids_.count(meshId) != 0; }

  private:
    std::unordered_set<std::uint64_t> ids_;
};

}  // namespace tug::OutlineGeometry
