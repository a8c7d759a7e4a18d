/*
 * Keeps a frame's backend calls as plain data for tests to inspect. Presenting only sets a flag,
 * and the lists are emptied by the next clear, so a finished frame stays readable until another
 * begins. The measuring methods work on these recorded lists.
 */
#include "tests/render/recording_device.h"

#include <algorithm>
#include <cmath>

namespace tug::testing {

void RecordingDevice::BackendClear(const PixelRect& area, Color32 color) {
    // The first clear after a present is BeginFrame's: a new frame starts.
    if (presented_) {
        draws_.clear();
        clears_.clear();
        presented_ = false;
    }
    clears_.push_back({area, color});
}

void RecordingDevice::BackendDraw(std::span<const Vertex> vertices, std::span<const int> indices,
                                  TextureId texture) {
    // Spans only view the caller's memory, so the geometry is copied, together with the viewport
    // in force at this moment.
    draws_.push_back(
        {{vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}, texture, viewport_});
}

bool RecordingDevice::BackendReadPixels(Image& out) {
    out.Resize(width_, height_);
    return true;
}

float RecordingDevice::DrawnArea() const {
    float area = 0.0f;
    for (const Draw& d : draws_) {
        for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3) {
            Vector2 a = d.vertices[d.indices[i]].position;
            Vector2 b = d.vertices[d.indices[i + 1]].position;
            Vector2 c = d.vertices[d.indices[i + 2]].position;
            area += 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        }
    }
    return area;
}

Rect RecordingDevice::DrawnBounds() const {
    // With no vertices these start values come back unchanged, giving a box whose left edge is
    // right of its right edge.
    Vector2 lo{1e30f, 1e30f};
    Vector2 hi{-1e30f, -1e30f};
    for (const Draw& d : draws_) {
        for (const Vertex& v : d.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
        }
    }
    return {lo.x, lo.y, hi.x, hi.y};
}

}  // namespace tug::testing
