/*
 * Turns loose points or an outline into counter-clockwise convex polygons for Box2D. ConvexHull
 * welds close points and wraps the rest in one hull. ConvexPieces cleans an outline and returns it
 * whole when it is already convex and small enough; otherwise it cuts it into triangles and
 * greedily joins them along shared edges. The tests rest on the sign of one cross product, so the
 * winding must be counter-clockwise before any cutting. No state is kept between calls.
 */
#include "engine/physics/polygon_pieces.h"

#include <algorithm>
#include <cmath>

namespace tug::physics_detail {

namespace {

// Positive when b lies left of the line from o to a, negative when right, zero when the three are
// in line. With o (0,0), a (1,0), b (0,1) it gives 1 * 1 - 0 * 0 = 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum, positive for counter-clockwise corners. The unit square from (0,0) adds 0 + 1 + 1
// + 0 = 2, so its area is 1.
float SignedArea(const std::vector<Vector2>& p) {
    float area = 0.0f;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const Vector2& a = p[i];
        const Vector2& b = p[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return 0.5f * area;
}

// Smallest area a piece may have: below this Box2D cannot find its centre reliably.
constexpr float kMinArea = b2_linearSlop * b2_linearSlop;

// Looks at the turn at each corner and lets nearly flat ones pass. Turns alone do not reveal
// crossing edges, so the outline has to be simple.
bool IsConvexCcw(const std::vector<Vector2>& p) {
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < -1e-7f) return false;
    }
    return true;
}

// Needs a, b, c counter-clockwise. A point on an edge counts as inside, which stops an ear from
// being cut through another corner.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

// Ear clipping of a counter-clockwise simple polygon; indices into `p`.
void Triangulate(const std::vector<Vector2>& p, std::vector<std::vector<int>>& triangles) {
    // Corners not yet cut off, still in winding order. There must be at least three, since the
    // last triangle is read without a check.
    std::vector<int> left(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) left[i] = static_cast<int>(i);
    while (left.size() > 3) {
        const std::size_t n = left.size();
        bool clipped = false;
        for (std::size_t i = 0; i < n && !clipped; ++i) {
            // Adding n before subtracting keeps the unsigned index from wrapping: with n = 5 and i
            // = 0 this picks corner 4.
            int a = left[(i + n - 1) % n];
            int b = left[i];
            int c = left[(i + 1) % n];
            if (Cross(p[a], p[b], p[c]) <= 0.0f) continue;  // reflex or flat corner
            bool empty = true;
            for (int other : left) {
                if (other == a || other == b || other == c) continue;
                if (InTriangle(p[other], p[a], p[b], p[c])) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            triangles.push_back({a, b, c});
            // The erase makes n out of date, so the loop has to end here through `clipped` and
            // start again with the new size.
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) {
            // Not simple (crossing edges) or only flat corners left: fan what remains.
            for (std::size_t i = 1; i + 1 < left.size(); ++i) {
                triangles.push_back({left[0], left[i], left[i + 1]});
            }
            return;
        }
    }
    triangles.push_back({left[0], left[1], left[2]});
}

// Joins two counter-clockwise pieces along a shared edge when the result stays convex.
bool TryMerge(const std::vector<Vector2>& p, const std::vector<int>& x, const std::vector<int>& y,
              int maxCorners, std::vector<int>& merged) {
    const std::size_t nx = x.size();
    const std::size_t ny = y.size();
    // The two ends of the shared edge are in both pieces and count once: two triangles make 3 + 3
    // - 2 = 4 corners.
    if (static_cast<int>(nx + ny) - 2 > maxCorners) return false;
    for (std::size_t i = 0; i < nx; ++i) {
        int from = x[i];
        int to = x[(i + 1) % nx];
        for (std::size_t j = 0; j < ny; ++j) {
            // Both pieces wind the same way, so a shared edge runs in opposite directions in them.
            if (y[j] != to || y[(j + 1) % ny] != from) continue;
            // x from `to` round to `from`, then y's corners strictly between `from` and `to`.
            merged.clear();
            // For x = {0,1,2} and y = {0,2,3} the shared edge is 2 to 0: x gives 0, 1, 2 and y
            // adds 3.
            for (std::size_t k = 0; k < nx; ++k) merged.push_back(x[(i + 1 + k) % nx]);
            for (std::size_t k = 2; k < ny; ++k) merged.push_back(y[(j + k) % ny]);
            std::vector<Vector2> corners;
            for (int index : merged) corners.push_back(p[static_cast<std::size_t>(index)]);
            // `merged` is filled even when this is false, so callers may use it only after true.
            return IsConvexCcw(corners);
        }
    }
    return false;
}

}  // namespace

int ConvexHull(const Vector2* points, int count, b2Vec2 out[b2_maxPolygonVertices]) {
    // Weld near points (as Box2D does), then Andrew's monotone chain.
    const float weld = 0.5f * b2_linearSlop;
    std::vector<Vector2> ps;
    for (int i = 0; i < count; ++i) {
        // Points that are not finite are skipped here, while ConvexPieces rejects the whole
        // outline for one.
        bool unique = std::isfinite(points[i].x) && std::isfinite(points[i].y);
        for (const Vector2& q : ps) {
            if ((q - points[i]).sqrMagnitude() < weld * weld) unique = false;
        }
        if (unique) ps.push_back(points[i]);
    }
    if (ps.size() < 3) return 0;
    std::sort(ps.begin(), ps.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vector2> hull(2 * ps.size());
    std::size_t k = 0;
    for (const Vector2& v : ps) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], v) <= 0.0f) --k;
        hull[k++] = v;
    }
    // The way back builds the upper chain. `lower` keeps its pops from eating into the finished
    // lower chain.
    for (std::size_t i = ps.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], ps[i]) <= 0.0f) --k;
        hull[k++] = ps[i];
    }
    // The upper chain ends on the starting point again, so the last entry is dropped.
    hull.resize(k - 1);
    if (hull.size() < 3 || hull.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return 0;
    if (SignedArea(hull) <= kMinArea) return 0;
    for (std::size_t i = 0; i < hull.size(); ++i) out[i] = {hull[i].x, hull[i].y};
    return static_cast<int>(hull.size());
}

bool ConvexPieces(const std::vector<Vector2>& outline, int maxCorners,
                  std::vector<std::vector<Vector2>>& pieces) {
    pieces.clear();
    std::vector<Vector2> p;
    for (const Vector2& v : outline) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
        if (p.empty() || (p.back() - v).sqrMagnitude() > 1e-12f) p.push_back(v);
    }
    while (p.size() > 1 && (p.back() - p.front()).sqrMagnitude() <= 1e-12f) p.pop_back();
    if (p.size() < 3) return false;
    float area = SignedArea(p);
    if (std::fabs(area) <= kMinArea) return false;
    // A clockwise outline would show its true ears as reflex corners, so it is turned round first.
    if (area < 0.0f) std::reverse(p.begin(), p.end());
    if (IsConvexCcw(p) && static_cast<int>(p.size()) <= maxCorners) {
        pieces.push_back(p);
        return true;
    }
    std::vector<std::vector<int>> polys;
    Triangulate(p, polys);
    // Greedy joins keep the number of pieces (and so of contacts) down.
    std::vector<int> merged;
    // Each join removes one polygon, so this ends. The search restarts after a join because the
    // erase shifts the later indices.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < polys.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < polys.size() && !joined; ++j) {
                if (TryMerge(p, polys[i], polys[j], maxCorners, merged)) {
                    polys[i] = merged;
                    polys.erase(polys.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
        }
    }
    for (const auto& poly : polys) {
        std::vector<Vector2> corners;
        for (int index : poly) corners.push_back(p[static_cast<std::size_t>(index)]);
        pieces.push_back(std::move(corners));
    }
    return !pieces.empty();
}

}  // namespace tug::physics_detail
