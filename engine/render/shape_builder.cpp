/*
 * Turns rectangles, circles, polygons, capsules and lines into indexed triangles at the end of a
 * GeometryBatch. Curved shapes collect an outline in the batch's scratch list and hand it to
 * EmitFan; polygons become a fan or are cut ear by ear, and lines become a strip of quads. Shapes
 * that use PushVertex must call BeginBounds first, because their texture coordinates come from
 * those bounds. Indices count from the start of the batch, so the vertex count is read before
 * appending.
 */
#include "engine/render/shape_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tug {
namespace {

constexpr float kChordError = 0.25f;  // pixels a curve may sag below its true outline
constexpr float kMiterLimit = 4.0f;   // longest mitre, in half-widths

// A quarter turn counter-clockwise with y up, so the result points to the left of a line running
// along v: (1, 0) gives (0, 1).
Vector2 Perp(Vector2 v) {
    return {-v.y, v.x};
}

// Points of the unit circle for every segment count CircleSegments can return (multiples of 4
// up to 256), counter-clockwise from angle 0; built once, on first use.
const Vector2* UnitCircle(int segments) {
    static const std::vector<std::vector<Vector2>> tables = [] {
        std::vector<std::vector<Vector2>> t(65);
        for (int k = 1; k <= 64; ++k) {
            int n = 4 * k;
            t[k].resize(n);
            for (int i = 0; i < n; ++i) {
                double angle = 2.0 * 3.14159265358979323846 * i / n;
                auto snap = [](double v) {
                    // The cosine of a quarter turn comes out as a tiny non-zero double; snapping
                    // it to 0 keeps the extreme points exactly on the axes.
                    return std::fabs(v) < 1e-9 ? 0.0f : static_cast<float>(v);
                };
                t[k][i] = {snap(std::cos(angle)), snap(std::sin(angle))};
            }
        }
        return t;
    }();
    // Callers step through the table by their own count, so it must be a multiple of 4 up to 256:
    // 10 would select the 8-point table.
    return tables[static_cast<std::size_t>(std::clamp(segments / 4, 1, 64))].data();
}

}  // namespace

int ShapeBuilder::CircleSegments(float pixelRadius) {
    // Negated so that NaN also lands here. For radii below 0.125 the acos argument would drop
    // under -1.
    if (!(pixelRadius > kChordError)) return 8;
    // A chord spanning angle s lies r * (1 - cos(s / 2)) inside the arc at its middle; solving for
    // kChordError gives the step. Radius 10 gives about 0.448 radians, so 15 segments after
    // rounding up, then 16.
    float step = 2.0f * std::acos(1.0f - kChordError / pixelRadius);
    int segments = static_cast<int>(std::ceil(2.0f * Mathf::PI / step));
    // A multiple of four puts vertices on the extreme points, so bounds are exact.
    segments = (segments + 3) / 4 * 4;
    return std::clamp(segments, 8, 256);
}

int ShapeBuilder::SegmentsFor(float localRadius) const {
    return CircleSegments(std::fabs(localRadius) * transform_.uniformScale());
}

void ShapeBuilder::BeginBounds(Vector2 min, Vector2 max) {
    boundsMin_ = min;
    boundsMax_ = max;
    float w = max.x - min.x;
    float h = max.y - min.y;
    // A flat axis gets 0 instead of a division by zero, so its texture coordinate is 0 at every
    // vertex.
    invBoundsSize_ = {w > 1e-12f ? 1.0f / w : 0.0f, h > 1e-12f ? 1.0f / h : 0.0f};
}

int ShapeBuilder::PushVertex(Vector2 local, Color32 color) {
    int index = static_cast<int>(batch_->vertices.size());
    // Computed from the local point, before the transform, so a rotated shape carries its texture
    // along. In bounds (0, 0) to (10, 4) the point (5, 1) gets u 0.5 and v 0.75.
    Vector2 uv{(local.x - boundsMin_.x) * invBoundsSize_.x,
               (boundsMax_.y - local.y) * invBoundsSize_.y};
    batch_->vertices.push_back({transform_.Apply(local), color, uv});
    return index;
}

void ShapeBuilder::EmitFan(Vector2 centre, Color32 color) {
    std::vector<Vector2>& outline = batch_->outline;
    // Points that meet (corners of a pill-shaped rounded rectangle) would give empty triangles.
    float size = std::max(boundsMax_.x - boundsMin_.x, boundsMax_.y - boundsMin_.y);
    float eps = 1e-5f * std::max(size, 1e-3f);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        if (kept > 0 && std::fabs(outline[i].x - outline[kept - 1].x) <= eps &&
            std::fabs(outline[i].y - outline[kept - 1].y) <= eps) {
            continue;
        }
        outline[kept++] = outline[i];
    }
    outline.resize(kept);
    // The loop above compares neighbours in the list only, so the place where the outline closes
    // needs its own check.
    if (kept > 2 && std::fabs(outline.back().x - outline.front().x) <= eps &&
        std::fabs(outline.back().y - outline.front().y) <= eps) {
        outline.pop_back();
    }
    int n = static_cast<int>(outline.size());
    // A circle of zero radius collapses to one point and ends here, before any vertex is appended.
    if (n < 2) return;
    int hub = PushVertex(centre, color);
    int first = static_cast<int>(batch_->vertices.size());
    for (const Vector2& p : outline) PushVertex(p, color);
    // The triangles cover the shape exactly once only while the outline is convex around the hub.
    // The modulo joins the last point to the first.
    for (int i = 0; i < n; ++i) {
        batch_->indices.push_back(hub);
        batch_->indices.push_back(first + i);
        batch_->indices.push_back(first + (i + 1) % n);
    }
}

void ShapeBuilder::Rectangle(Rect rect, Color32 color) {
    TexturedRectangle(rect, {0.0f, 0.0f, 1.0f, 1.0f}, color);
}

void ShapeBuilder::TexturedRectangle(Rect rect, Rect uv, Color32 color) {
    int base = static_cast<int>(batch_->vertices.size());
    Vector2 p0{rect.x, rect.y};
    Vector2 p1{rect.xMax(), rect.y};
    Vector2 p2{rect.xMax(), rect.yMax()};
    Vector2 p3{rect.x, rect.yMax()};
    // Local y grows upwards, image rows downwards: the top edge takes uv.y.
    batch_->vertices.push_back({transform_.Apply(p0), color, {uv.x, uv.yMax()}});
    batch_->vertices.push_back({transform_.Apply(p1), color, {uv.xMax(), uv.yMax()}});
    batch_->vertices.push_back({transform_.Apply(p2), color, {uv.xMax(), uv.y}});
    batch_->vertices.push_back({transform_.Apply(p3), color, {uv.x, uv.y}});
    // Both triangles share the edge 0-2 and fill six consecutive indices, the pattern the SDL
    // backend looks for when it re-splits rectangles for the software renderer.
    for (int i : {0, 1, 2, 0, 2, 3}) batch_->indices.push_back(base + i);
}

void ShapeBuilder::RoundedRectangle(Rect rect, float radius, Color32 color) {
    float limit = 0.5f * std::min(std::fabs(rect.width), std::fabs(rect.height));
    radius = std::clamp(radius, 0.0f, limit);
    if (radius <= 1e-6f) {
        Rectangle(rect, color);
        return;
    }
    int perCorner = SegmentsFor(radius) / 4;
    BeginBounds({rect.x, rect.y}, {rect.xMax(), rect.yMax()});
    batch_->outline.clear();
    // Corner centres counter-clockwise from the lower-right; each sweeps a quarter turn.
    const Vector2 centres[4] = {{rect.xMax() - radius, rect.y + radius},
                                {rect.xMax() - radius, rect.yMax() - radius},
                                {rect.x + radius, rect.yMax() - radius},
                                {rect.x + radius, rect.y + radius}};
    const int n = perCorner * 4;
    const Vector2* unit = UnitCircle(n);
    for (int corner = 0; corner < 4; ++corner) {
        // The lower-right corner starts pointing down (three quarters of a turn).
        int start = 3 * perCorner + corner * perCorner;
        // Both ends of the arc are included, so the step to the next corner's first point is the
        // straight side. With perCorner 4 the first corner uses table entries 12 to 15, then 0.
        for (int i = 0; i <= perCorner; ++i) {
            batch_->outline.push_back(centres[corner] + unit[(start + i) % n] * radius);
        }
    }
    EmitFan(rect.center(), color);
}

void ShapeBuilder::Circle(Vector2 centre, float radius, Color32 color) {
    radius = std::fabs(radius);
    int segments = SegmentsFor(radius);
    BeginBounds(centre - Vector2{radius, radius}, centre + Vector2{radius, radius});
    batch_->outline.clear();
    const Vector2* unit = UnitCircle(segments);
    for (int i = 0; i < segments; ++i) batch_->outline.push_back(centre + unit[i] * radius);
    EmitFan(centre, color);
}

int ShapeBuilder::PushPolygonVertices(std::span<const Vector2> points, Color32 color) {
    // Needs at least one point; both callers turn away fewer than three.
    Vector2 min = points[0];
    Vector2 max = points[0];
    for (const Vector2& p : points) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    BeginBounds(min, max);
    const int base = static_cast<int>(batch_->vertices.size());
    // Repeated points are kept, so callers can address point i as base + i.
    for (const Vector2& p : points) PushVertex(p, color);
    return base;
}

void ShapeBuilder::ConvexPolygon(std::span<const Vector2> points, Color32 color) {
    if (points.size() < 3) return;
    const int base = PushPolygonVertices(points, color);
    int n = static_cast<int>(points.size());
    // Fans out from point 0 in the winding of the input: five points give (0, 1, 2), (0, 2, 3) and
    // (0, 3, 4).
    for (int i = 1; i + 1 < n; ++i) {
        batch_->indices.push_back(base);
        batch_->indices.push_back(base + i);
        batch_->indices.push_back(base + i + 1);
    }
}

namespace {

// Twice the signed area of the triangle o, a, b: positive when it runs counter-clockwise with y
// up, zero when the points are in line.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Expects a, b, c counter-clockwise; a clockwise triangle would reject its own interior. Points on
// an edge count as inside.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

}  // namespace

void ShapeBuilder::Polygon(std::span<const Vector2> points, Color32 color) {
    const int n = static_cast<int>(points.size());
    if (n < 3) return;
    float area = 0.0f;
    bool convex = true;
    int turn = 0;
    for (int i = 0; i < n; ++i) {
        const Vector2 a = points[i];
        const Vector2 b = points[(i + 1) % n];
        const Vector2 c = points[(i + 2) % n];
        area += a.x * b.y - b.x * a.y;
        const float cross = Cross(a, b, c);
        const int sign = cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
        // Corners in line have sign 0 and decide nothing; a left and a right turn together make
        // the outline concave.
        if (sign != 0 && turn != 0 && sign != turn) convex = false;
        if (sign != 0) turn = sign;
    }
    if (convex) {
        ConvexPolygon(points, color);
        return;
    }
    const int base = PushPolygonVertices(points, color);
    // Remaining corners in counter-clockwise order, in storage kept from one shape to the next
    // (builders are made per sprite; this keeps a frame free of allocations).
    static thread_local std::vector<int> ring;
    ring.clear();
    // A clockwise outline is walked backwards, 3, 2, 1, 0 for four points, since the ear test
    // below relies on counter-clockwise corners.
    for (int i = 0; i < n; ++i) ring.push_back(area >= 0.0f ? i : n - 1 - i);
    auto emit = [&](int a, int b, int c) {
        batch_->indices.push_back(base + a);
        batch_->indices.push_back(base + b);
        batch_->indices.push_back(base + c);
    };
    std::size_t at = 0;
    std::size_t misses = 0;
    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        const int ia = ring[(at + m - 1) % m];
        const int ib = ring[at % m];
        const int ic = ring[(at + 1) % m];
        const Vector2 a = points[ia], b = points[ib], c = points[ic];
        // An ear is a corner that bulges outwards and whose triangle holds no other remaining
        // corner, so cutting it off leaves the rest of the outline intact.
        bool ear = Cross(a, b, c) > 0.0f;
        for (std::size_t k = 0; ear && k < m; ++k) {
            const int q = ring[k];
            if (q != ia && q != ib && q != ic && InTriangle(points[q], a, b, c)) ear = false;
        }
        if (ear) {
            emit(ia, ib, ic);
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(at % m));
            // The cut may have turned a neighbour into an ear, so the count of failures starts
            // again. The next corner has moved into position at, which therefore does not advance.
            misses = 0;
        } else if (++misses > m) {
            break;  // self-crossing outline: the rest is drawn as a fan below
        } else {
            ++at;
        }
        if (!ring.empty()) at %= ring.size();
    }
    // Normally three corners are left and give the last triangle. Each ear removes one corner, so
    // n points give n - 2 triangles even after the early break.
    for (std::size_t i = 1; i + 1 < ring.size(); ++i) emit(ring[0], ring[i], ring[i + 1]);
}

void ShapeBuilder::Capsule(Vector2 a, Vector2 b, float radius, Color32 color) {
    radius = std::fabs(radius);
    Vector2 axis = b - a;
    float length = axis.magnitude();
    if (length < 1e-6f) {
        Circle(a, radius, color);
        return;
    }
    Vector2 dir = axis / length;
    int perCap = SegmentsFor(radius) / 2;
    Vector2 r{radius, radius};
    BeginBounds({std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius},
                Vector2{std::max(a.x, b.x), std::max(a.y, b.y)} + r);
    batch_->outline.clear();
    const int n = perCap * 2;
    const Vector2* unit = UnitCircle(n);
    // Half a turn around b (facing away from a), then half a turn around a; the table's angles
    // are turned so that angle 0 points from a to b.
    for (int cap = 0; cap < 2; ++cap) {
        Vector2 centre = cap == 0 ? b : a;
        // With n = 16 the cap at b runs from entry 12 round to 4 and the cap at a from 4 to 12;
        // the gaps between them become the straight sides.
        int start = cap == 0 ? 3 * n / 4 : n / 4;
        for (int i = 0; i <= perCap; ++i) {
            Vector2 u = unit[(start + i) % n];
            // Rotates u by the angle of dir without trigonometry: (1, 0) becomes dir itself.
            Vector2 turned{u.x * dir.x - u.y * dir.y, u.x * dir.y + u.y * dir.x};
            batch_->outline.push_back(centre + turned * radius);
        }
    }
    EmitFan((a + b) * 0.5f, color);
}

void ShapeBuilder::Polyline(std::span<const Vector2> points, float width, Color32 color,
                            bool closed) {
    Polyline(points, std::span<const float>(&width, 1), std::span<const Color32>(&color, 1),
             closed);
}

void ShapeBuilder::Polyline(std::span<const Vector2> points, std::span<const float> widths,
                            std::span<const Color32> colors, bool closed) {
    // With an empty list, size() - 1 below would wrap around and index out of range.
    if (widths.empty() || colors.empty()) return;
    std::vector<Vector2>& line = batch_->outline;
    std::vector<float>& halves = batch_->lineHalfWidths;
    std::vector<Color32>& tints = batch_->lineColors;
    line.clear();
    halves.clear();
    tints.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The index i also counts skipped points, so widths and colours stay matched to the points
        // as given.
        if (!line.empty() && (points[i] - line.back()).sqrMagnitude() <= 1e-12f) continue;
        line.push_back(points[i]);
        halves.push_back(0.5f * std::fabs(widths[std::min(i, widths.size() - 1)]));
        tints.push_back(colors[std::min(i, colors.size() - 1)]);
    }
    if (closed && line.size() > 2 && (line.front() - line.back()).sqrMagnitude() <= 1e-12f) {
        line.pop_back();
        halves.pop_back();
        tints.pop_back();
    }
    int n = static_cast<int>(line.size());
    float widest = 0.0f;
    for (float h : halves) widest = std::max(widest, h);
    if (n < 2 || !(widest > 0.0f)) return;
    // Closing two points would lay a return segment over the first one.
    if (closed && n < 3) closed = false;

    Vector2 min = line[0];
    Vector2 max = line[0];
    for (const Vector2& p : line) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    BeginBounds(min - Vector2{widest, widest}, max + Vector2{widest, widest});

    int base = static_cast<int>(batch_->vertices.size());
    for (int i = 0; i < n; ++i) {
        bool hasPrev = closed || i > 0;
        bool hasNext = closed || i + 1 < n;
        Vector2 p = line[i];
        Vector2 inDir = hasPrev ? (p - line[(i + n - 1) % n]).normalized() : Vector2{};
        Vector2 outDir = hasNext ? (line[(i + 1) % n] - p).normalized() : Vector2{};
        // An open end borrows the direction of its only segment, so its mitre is the plain normal
        // and the line is cut off square at the point.
        if (!hasPrev) inDir = outDir;
        if (!hasNext) outDir = inDir;
        Vector2 n0 = Perp(inDir);
        Vector2 n1 = Perp(outDir);
        Vector2 miter = n0 + n1;
        float half = halves[i];
        float offset = half;
        if (miter.sqrMagnitude() < 1e-8f) {
            // The line turns straight back: square it off along the incoming normal.
            miter = n0;
        } else {
            miter = miter.normalized();
            float cosine = Vector2::Dot(miter, n0);
            // Dividing by the cosine keeps the edges half a width from the centre line: a
            // right-angle turn gives 1 / 0.707, or 1.41 half-widths. The limit takes over below a
            // cosine of 0.25, for turns beyond about 151 degrees.
            offset = std::min(half / std::max(cosine, 1e-4f), half * kMiterLimit);
        }
        PushVertex(p + miter * offset, tints[i]);
        PushVertex(p - miter * offset, tints[i]);
    }
    int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        // Each point owns two vertices, left then right. In a closed line of three points the last
        // segment joins vertices 4 and 5 back to 0 and 1.
        int l0 = base + 2 * i;
        int r0 = l0 + 1;
        int l1 = base + 2 * ((i + 1) % n);
        int r1 = l1 + 1;
        for (int idx : {l0, r0, r1, l0, r1, l1}) batch_->indices.push_back(idx);
    }
}

}  // namespace tug
