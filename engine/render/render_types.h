#pragma once
// Plain types shared by the render device, its backends and the shape builder.
#include <cstdint>
#include <vector>

#include "engine/math/vector.h"

namespace tug {

/// One corner of a triangle as the device draws it.
struct Vertex {
    Vector2 position;  ///< output pixels, origin top-left, y down
    Color32 color;     ///< multiplies the texture (or is the colour when untextured)
    Vector2 uv;        ///< texture coordinates in [0, 1], v = 0 at the image's top row
};

/// A texture created by a RenderDevice; 0 means "no texture".
using TextureId = std::uint32_t;

/// Rectangle in output pixels, origin top-left, y down.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

/// Counters of one frame; both backends count the same way (one draw call per flushed batch).
struct RenderStats {
    int drawCalls = 0;
    int vertices = 0;
    int triangles = 0;
    constexpr bool operator==(const RenderStats&) const = default;
};

/// Triangles waiting to be drawn. Reused frame after frame: Clear keeps the capacity, so a
/// warmed-up batch allocates nothing.
struct GeometryBatch {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    /// Working space of the shape builder (outline points), kept here so that a builder made
    /// afresh every frame still allocates nothing.
    std::vector<Vector2> outline;
    std::vector<float> lineHalfWidths;
    std::vector<Color32> lineColors;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

/// An RGBA8 picture, rows from top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  ///< width * height * 4 bytes: r, g, b, a

    bool valid() const {
        return width > 0 && height > 0 &&
               pixels.size() == static_cast<std::size_t>(width) * height * 4;
    }
    /// The pixel at (x, y) counted from the top-left; transparent black outside the image.
    Color32 At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void Resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    }
};

}  // namespace tug
