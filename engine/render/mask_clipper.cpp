/*
 * Cuts triangles against convex masks by repeated clipping along single hull edges. AddMask
 * reduces each outline to a hull stored in one shared point list, and Clip then runs every
 * triangle through those masks and fans the surviving convex pieces into the output batch. Pieces
 * move between two polygon pools, current_ and next_, whose live sizes are currentCount_ and
 * nextCount_ rather than the vectors' own sizes. Masks must be added before Clip is called, and
 * they stay in force until ClearMasks.
 */
#include "engine/render/mask_clipper.h"

#include <algorithm>
#include <cmath>

namespace tug {
namespace {

// Positive when p lies left of a->b in a y-up frame: a (0, 0), b (1, 0), p (0, 1) gives 1. Zero
// means p is on the line.
float Cross(Vector2 a, Vector2 b, Vector2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

template <class Pool>
auto& Take(Pool& pool, std::size_t& count) {
    // Slots beyond count are old polygons whose capacity is reused. Growing the pool may move its
    // elements, so a reference from an earlier Take on the same pool must not be used after this.
    if (count == pool.size()) pool.emplace_back();
    auto& item = pool[count++];
    item.clear();
    return item;
}

}  // namespace

void MaskClipper::ConvexHull(std::span<const Vector2> points, std::vector<Vector2>& hull) {
    hull.clear();
    if (points.empty()) return;
    std::vector<Vector2>& sorted = hull;  // sorted in place, then rebuilt below
    sorted.assign(points.begin(), points.end());
    std::sort(sorted.begin(), sorted.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const std::size_t n = sorted.size();
    // One or two distinct points stay in hull as they are; users of a mask treat a count below 3
    // as empty.
    if (n < 3) return;
    // Monotone chain, written into the tail of the same vector then moved to the front.
    std::size_t start = n;
    // The first n slots keep the sorted input, which both passes still read, while the chain grows
    // in the 2n slots behind them.
    sorted.resize(n + 2 * n);
    std::size_t k = start;
    for (std::size_t i = 0; i < n; ++i) {
        while (k >= start + 2 && Cross(sorted[k - 2], sorted[k - 1], sorted[i]) <= 0.0f) --k;
        sorted[k++] = sorted[i];
    }
    // The upper chain runs back from the second-last point. Starting lower at k + 1 stops it from
    // popping the end of the finished lower chain.
    for (std::size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(sorted[k - 2], sorted[k - 1], sorted[i]) <= 0.0f) --k;
        sorted[k++] = sorted[i];
    }
    --k;  // the first point closes the chain
    std::copy(sorted.begin() + static_cast<std::ptrdiff_t>(start),
              sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.begin());
    sorted.resize(k - start);
    // Points on one line collapse to their two ends: (0, 0), (1, 0), (2, 0) leaves two points,
    // which enclose nothing.
    if (sorted.size() < 3) sorted.clear();
}

void MaskClipper::ClearMasks() {
    // Both lists go together, because each mask is only an offset and count into hullPoints_.
    hullPoints_.clear();
    masks_.clear();
}

void MaskClipper::AddMask(std::span<const Vector2> points) {
    ConvexHull(points, scratchHull_);
    Mask m;
    // An offset stays valid when the insert below reallocates the list; a pointer would not.
    m.first = hullPoints_.size();
    m.count = scratchHull_.size();
    hullPoints_.insert(hullPoints_.end(), scratchHull_.begin(), scratchHull_.end());
    masks_.push_back(m);
}

void MaskClipper::AddMaskFromVertices(std::span<const Vertex> vertices) {
    scratchPoints_.clear();
    for (const Vertex& v : vertices) scratchPoints_.push_back(v.position);
    AddMask(scratchPoints_);
}

// One step of Sutherland-Hodgman clipping. The out polygon is cleared before in is read, so the
// two must be different vectors.
void MaskClipper::ClipEdge(const Polygon& in, Vector2 a, Vector2 b, bool keepInside, Polygon& out) {
    out.clear();
    const std::size_t n = in.size();
    if (n == 0) return;
    auto side = [&](const ClipVertex& v) {
        float c = Cross(a, b, v.position);
        return keepInside ? c : -c;
    };
    auto lerp = [](const ClipVertex& s, const ClipVertex& e, float t) {
        return ClipVertex{Vector2::Lerp(s.position, e.position, t),
                          s.r + (e.r - s.r) * t,
                          s.g + (e.g - s.g) * t,
                          s.b + (e.b - s.b) * t,
                          s.a + (e.a - s.a) * t,
                          Vector2::Lerp(s.uv, e.uv, t)};
    };
    // Starting from the last vertex makes the first step cover the closing edge of the polygon.
    const ClipVertex* s = &in[n - 1];
    float fs = side(*s);
    for (std::size_t i = 0; i < n; ++i) {
        const ClipVertex& e = in[i];
        float fe = side(e);
        if (fe >= 0.0f) {
            // Here fs and fe lie on different sides, so the divisor cannot be 0. With fs = -1 and
            // fe = 3 the cut is at -1 / -4 = 0.25 of the way from s to e.
            if (fs < 0.0f) out.push_back(lerp(*s, e, fs / (fs - fe)));
            out.push_back(e);
        } else if (fs >= 0.0f) {
            out.push_back(lerp(*s, e, fs / (fs - fe)));
        }
        s = &e;
        fs = fe;
    }
}

// Appends at nextCount_, so the caller resets that to 0 before each mask. The piece must not live
// in out, whose elements may move as it grows.
void MaskClipper::Subtract(const Polygon& piece, const Mask& m, std::vector<Polygon>& out) {
    if (m.count < 3) {
        // An empty mask takes nothing away.
        Take(out, nextCount_) = piece;
        return;
    }
    // What lies outside edge k but inside edges 0..k-1 is one convex piece of the difference.
    work_ = piece;
    // Each edge splits off what lies beyond it and passes the rest on. What is left in work_ after
    // the last edge is inside the mask and is dropped; a triangle that surrounds a square mask
    // thus leaves up to four pieces.
    for (std::size_t k = 0; k < m.count && work_.size() >= 3; ++k) {
        Vector2 a = hullPoints_[m.first + k];
        Vector2 b = hullPoints_[m.first + (k + 1) % m.count];
        Polygon& outside = Take(out, nextCount_);
        ClipEdge(work_, a, b, false, outside);
        // Hands the slot back, so the next Take reuses it and no empty piece is counted.
        if (outside.size() < 3) --nextCount_;
        ClipEdge(work_, a, b, true, work2_);
        work_ = work2_;  // a copy keeps each buffer's capacity where it is
    }
}

void MaskClipper::Emit(const Polygon& polygon, GeometryBatch& out) {
    if (polygon.size() < 3) return;
    float area = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        Vector2 p = polygon[i].position;
        Vector2 q = polygon[(i + 1) % polygon.size()].position;
        area += p.x * q.y - q.x * p.y;
    }
    // The sum is twice the area, so this drops pieces under 0.01 square pixels. The fabs allows
    // either winding.
    if (std::fabs(area) < 0.02f) return;  // slivers left on a shared edge
    auto ch = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    };
    const int base = static_cast<int>(out.vertices.size());
    for (const ClipVertex& v : polygon) {
        out.vertices.push_back({v.position, {ch(v.r), ch(v.g), ch(v.b), ch(v.a)}, v.uv});
    }
    // A fan from vertex 0 is enough because the pieces are convex: five vertices give (0, 1, 2),
    // (0, 2, 3) and (0, 3, 4).
    for (int i = 1; i + 1 < static_cast<int>(polygon.size()); ++i) {
        out.indices.push_back(base);
        out.indices.push_back(base + i);
        out.indices.push_back(base + i + 1);
    }
}

// The two batches must be different objects, since the loop reads in's index count while Emit
// appends to out. With no masks, inside yields nothing and outside yields the triangles whole,
// apart from slivers.
void MaskClipper::Clip(const GeometryBatch& in, bool inside, GeometryBatch& out) {
    for (std::size_t t = 0; t + 2 < in.indices.size(); t += 3) {
        triangle_.clear();
        for (int k = 0; k < 3; ++k) {
            const Vertex& v = in.vertices[static_cast<std::size_t>(in.indices[t + k])];
            triangle_.push_back({v.position, float(v.color.r), float(v.color.g), float(v.color.b),
                                 float(v.color.a), v.uv});
        }
        if (!inside) {
            currentCount_ = 0;
            Take(current_, currentCount_) = triangle_;
            // Each mask is subtracted from what the previous ones left, so the survivors lie
            // outside all of them.
            for (const Mask& m : masks_) {
                nextCount_ = 0;
                for (std::size_t c = 0; c < currentCount_; ++c) Subtract(current_[c], m, next_);
                std::swap(current_, next_);
                std::swap(currentCount_, nextCount_);
                if (currentCount_ == 0) break;
            }
            for (std::size_t c = 0; c < currentCount_; ++c) Emit(current_[c], out);
            continue;
        }
        // Parts are kept disjoint: mask 0 emits its share, mask 1 its share minus mask 0, and so
        // on. Without this, overlapping masks would draw the shared area twice, which shows on
        // translucent sprites.
        for (std::size_t i = 0; i < masks_.size(); ++i) {
            const Mask& m = masks_[i];
            if (m.count < 3) continue;
            // The triangle's part inside mask i ...
            currentCount_ = 0;
            Polygon& piece = Take(current_, currentCount_);
            piece = triangle_;
            for (std::size_t k = 0; k < m.count && piece.size() >= 3; ++k) {
                ClipEdge(piece, hullPoints_[m.first + k], hullPoints_[m.first + (k + 1) % m.count],
                         true, work_);
                piece = work_;
            }
            if (piece.size() < 3) continue;
            // ... less what the masks before it already showed.
            for (std::size_t j = 0; j < i && currentCount_ > 0; ++j) {
                nextCount_ = 0;
                for (std::size_t c = 0; c < currentCount_; ++c) {
                    Subtract(current_[c], masks_[j], next_);
                }
                std::swap(current_, next_);
                std::swap(currentCount_, nextCount_);
            }
            for (std::size_t c = 0; c < currentCount_; ++c) Emit(current_[c], out);
        }
    }
}

}  // namespace tug
