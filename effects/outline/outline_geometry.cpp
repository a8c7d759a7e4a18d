/*
 * Works on mesh data in two separate steps. SmoothNormals buckets vertex indices by the bits of
 * their position, then overwrites the normals of each shared bucket in a copy, so its inputs stay
 * untouched. CombineSubmeshes edits its list in place by joining the index lists into one more
 * entry.
 */
#include "effects/outline/outline_geometry.h"

#include <bit>
#include <unordered_map>

namespace tug::OutlineGeometry {
namespace {

struct PositionKey {
    std::uint32_t x, y, z;
    bool operator==(const PositionKey&) const = default;
};

struct PositionHash {
    std::size_t operator()(const PositionKey& k) const {
        std::uint64_t h = k.x;
        // Multiplying before each xor makes the order of the coordinates count. A collision only
        // costs time, because the map still compares whole keys.
        h = h * 0x9E3779B97F4A7C15ULL ^ k.y;
        h = h * 0x9E3779B97F4A7C15ULL ^ k.z;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Exact equality of coordinates; adding 0 turns -0 into +0 so both land in one group.
PositionKey KeyOf(Vector3 p) {
    return {std::bit_cast<std::uint32_t>(p.x + 0.0f), std::bit_cast<std::uint32_t>(p.y + 0.0f),
            std::bit_cast<std::uint32_t>(p.z + 0.0f)};
}

}  // namespace

std::vector<Vector3> SmoothNormals(const std::vector<Vector3>& vertices,
                                   const std::vector<Vector3>& normals) {
    std::vector<Vector3> smooth = normals;
    // With lists of unequal length only the common part is grouped; surplus normals come back as
    // given.
    const std::size_t count = std::min(vertices.size(), normals.size());

    std::unordered_map<PositionKey, std::vector<std::size_t>, PositionHash> groups;
    groups.reserve(count);
    for (std::size_t i = 0; i < count; ++i) groups[KeyOf(vertices[i])].push_back(i);

    for (const auto& [key, indices] : groups) {
        if (indices.size() < 2) continue;
        Vector3 sum;
        for (std::size_t i : indices) sum += normals[i];
        const float length = sum.magnitude();
        const Vector3 normal = length > 0.00001f ? sum / length : Vector3::zero();
        for (std::size_t i : indices) smooth[i] = normal;
    }
    return smooth;
}

bool CombineSubmeshes(std::vector<std::vector<int>>& submeshes, std::size_t materialCount) {
    if (submeshes.size() == 1 || submeshes.size() > materialCount) return false;
    // Built apart from the list, since appending to it inside the loop would invalidate the
    // iteration. Two submeshes of 6 and 3 indices with two materials gain a third of 9.
    std::vector<int> all;
    for (const auto& triangles : submeshes)
        all.insert(all.end(), triangles.begin(), triangles.end());
    submeshes.push_back(std::move(all));
    return true;
}

}  // namespace tug::OutlineGeometry
