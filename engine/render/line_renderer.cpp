/*
 * Turns a list of points into a coloured polyline in output pixels and reports the world area it
 * covers. Draw converts the points, measures the line's length, then derives width and colour at
 * each point from the distance covered so far, and hands the three parallel lists to ShapeBuilder.
 * The scratch lists are members that are cleared and refilled on each draw, so their capacity is
 * reused.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/shape_builder.h"

namespace tug {

TUG_COMPONENT(LineRenderer, Renderer)

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.field("positions", &LineRenderer::positions)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("widthMultiplier", &LineRenderer::widthMultiplier)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("loop", &LineRenderer::loop);
}

void LineRenderer::setPositionCount(int count) {
    // A negative count becomes 0 first; cast directly to size_t it would ask for an enormous list.
    positions.resize(static_cast<std::size_t>(std::max(count, 0)));
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) {
        Log::Errorf("LINE: SetPosition({}) on '{}' outside its {} points; set positionCount first",
                    index, name(), positionCount());
        return;
    }
    positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    // Unlike SetPosition, a bad index is not logged here and reads as a default Vector3.
    if (index < 0 || index >= positionCount()) return {};
    return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::Draw(RenderContext& context) {
    const std::size_t n = positions.size();
    if (n < 2) return;
    const Transform* t = transform();
    const Affine2& toPixels = context.worldToPixels();
    // Widths are in world units; local lines grow with their object's scale.
    float scale = context.pixelsPerUnit() * widthMultiplier;
    if (!useWorldSpace) {
        Vector3 s = t->lossyScale();
        // Width is one number, so uneven scale is averaged geometrically: a scale of (4, 1) gives
        // sqrt(4) = 2. The fabs keeps mirrored objects from feeding sqrt a negative.
        scale *= std::sqrt(std::fabs(s.x * s.y));
    }
    pixels_.clear();
    widths_.clear();
    colors_.clear();
    float total = 0.0f;
    // The full length must be known before any fraction of it, hence two passes. The closing
    // segment of a loop is not counted.
    for (std::size_t i = 0; i < n; ++i) {
        Vector3 world = useWorldSpace ? positions[i] : t->TransformPoint(positions[i]);
        pixels_.push_back(toPixels.Apply({world.x, world.y}));
        if (i > 0) total += Vector2::Distance(pixels_[i], pixels_[i - 1]);
    }
    float run = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) run += Vector2::Distance(pixels_[i], pixels_[i - 1]);
        // When all points coincide the length is 0, so the index is used instead of dividing by
        // it: three points get 0, 0.5 and 1.
        float f = total > 0.0f ? run / total : static_cast<float>(i) / static_cast<float>(n - 1);
        widths_.push_back(Mathf::LerpUnclamped(startWidth, endWidth, f) * scale);
        colors_.push_back(Color::Lerp(startColor, endColor, f).to32());
    }
    GeometryBatch& batch = context.batch();
    ShapeBuilder(batch).Polyline(pixels_, widths_, colors_, loop);
    context.Submit(batch);
}

bool LineRenderer::WorldBounds(Rect& out) const {
    if (positions.empty()) return false;
    const Transform* t = transform();
    Vector2 lo{1e30f, 1e30f};
    Vector2 hi{-1e30f, -1e30f};
    for (const Vector3& p : positions) {
        Vector3 w = useWorldSpace ? p : t->TransformPoint(p);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    float pad = std::max(std::fabs(startWidth), std::fabs(endWidth)) * std::fabs(widthMultiplier);
    if (!useWorldSpace) {
        Vector3 s = t->lossyScale();
        // The larger axis is never below the geometric mean used by Draw: scale (4, 1) pads by 4
        // where Draw widens by 2.
        pad *= std::max(std::fabs(s.x), std::fabs(s.y));
    }
    out = {lo.x - pad, lo.y - pad, hi.x - lo.x + 2.0f * pad, hi.y - lo.y + 2.0f * pad};
    return true;
}

}  // namespace tug
