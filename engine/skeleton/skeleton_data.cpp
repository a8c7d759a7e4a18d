// Index:
//   [SECTION] Curves and sampling
//   [SECTION] Posing a skeleton
//   [SECTION] Triangulation
//   [SECTION] Reading documents
//   [SECTION] Files
#include "engine/skeleton/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <unordered_map>

#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/skeleton/skeleton.h"

namespace tug {

// ---------------------------------------------------------------------------------------------
// [SECTION] Curves and sampling
// ---------------------------------------------------------------------------------------------

float Curve::Apply(float t) const {
    // Input outside the span is held at its ends, so each curve type starts at 0 and ends at 1. In
    // between, a Bezier can leave that range when cy1 or cy2 does.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (type) {
        case Type::Linear:
            return t;
        case Type::Stepped:
            return t < 1.0f ? 0.0f : 1.0f;
        case Type::Bezier:
            break;
    }
    // x(s) is monotonic for control x in [0, 1]: find s with x(s) = t by bisection.
    auto bezier = [](float a, float b, float s) {
        const float r = 1.0f - s;
        return 3.0f * r * r * s * a + 3.0f * r * s * s * b + s * s * s;
    };
    float lo = 0.0f;
    float hi = 1.0f;
    // t is the first guess: it is exact at both ends, which leave the loop at once. After that s
    // is the middle of lo and hi, which enclose the answer. With easeIn (0.42, 0, 1, 1) and t 0.5
    // the search settles near s 0.374, where y is about 0.315.
    float s = t;
    for (int i = 0; i < 24; ++i) {
        const float x = bezier(cx1, cx2, s);
        if (std::fabs(x - t) < 1e-6f) break;
        if (x < t) {
            lo = s;
        } else {
            hi = s;
        }
        s = 0.5f * (lo + hi);
    }
    return bezier(cy1, cy2, s);
}

namespace {

// A plain linear mix, for angles too: from a key of 350 degrees to one of 10 a bone turns back
// through 340, not forward through 20.
float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
Vector2 Mix(Vector2 a, Vector2 b, float t) {
    return Vector2::Lerp(a, b, t);
}
Color Mix(Color a, Color b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

// Value of a timeline at a time: the first key's value before it, the last key's after it, a mix
// in between. The keys must be non-empty and sorted; ReadKeys ensures both for a timeline in the
// document, and Apply skips absent ones. Linear keys of 10 at 0 s and 30 at 2 s give 10 + 20 *
// 0.25 = 15 at 0.5 s.
template <class V>
V Sample(const std::vector<Key<V>>& keys, float time) {
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The last key at or before `time`.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key<V>& k) { return t < k.time; });
    // Both neighbours exist, since the checks above leave a time strictly between the first and
    // last key. When two inner keys share a time, upper_bound passes both, so the later one starts
    // the next span and the value jumps.
    const Key<V>& a = *(next - 1);
    const Key<V>& b = *next;
    const float span = b.time - a.time;
    if (!(span > 0.0f)) return b.value;
    return Mix(a.value, b.value, a.curve.Apply((time - a.time) / span));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Posing a skeleton
// ---------------------------------------------------------------------------------------------

void SkeletonAnimationData::Apply(Skeleton& skeleton, float time) const {
    // Writes only the parts this animation has keys for, so the setup pose or a lower track shows
    // through elsewhere. World affines are left for UpdateWorldTransform. The skeleton must be
    // built from the same SkeletonData, since timelines address bones and slots by index.
    time = std::clamp(time, 0.0f, duration);
    std::vector<Bone>& poseBones = skeleton.bones();
    for (const BoneTimeline& timeline : bones) {
        Bone& bone = poseBones[static_cast<std::size_t>(timeline.bone)];
        // Keys are relative to the setup pose, not the current one, so applying twice does not add
        // up and a higher track replaces a lower one. A setup rotation of 30 with a key of 15
        // gives 45 each time.
        const BoneData& setup = *bone.data;
        if (!timeline.rotate.empty())
            bone.rotation = setup.rotation + Sample(timeline.rotate, time);
        if (!timeline.translate.empty()) {
            const Vector2 d = Sample(timeline.translate, time);
            bone.x = setup.x + d.x;
            bone.y = setup.y + d.y;
        }
        // Scale multiplies: setup 2 with key 0.5 gives 1, and a key of 1 keeps the setup value.
        if (!timeline.scale.empty()) {
            const Vector2 s = Sample(timeline.scale, time);
            bone.scaleX = setup.scaleX * s.x;
            bone.scaleY = setup.scaleY * s.y;
        }
    }
    std::vector<Slot>& poseSlots = skeleton.slots();
    for (const SlotTimeline& timeline : slots) {
        Slot& slot = poseSlots[static_cast<std::size_t>(timeline.slot)];
        // Colour keys replace the setup colour; they do not tint it.
        if (!timeline.color.empty()) slot.color = Sample(timeline.color, time);
        // Attachments switch at their keys without mixing. Before the first key the slot keeps
        // what it had, unlike the sampled timelines, which already hold their first value; the
        // test also makes sure next - 1 exists. With keys at 1 s and 2 s, time 1.5 uses the first.
        if (!timeline.attachment.empty() && time >= timeline.attachment.front().time) {
            auto next =
                std::upper_bound(timeline.attachment.begin(), timeline.attachment.end(), time,
                                 [](float t, const AttachmentKey& k) { return t < k.time; });
            slot.attachment = (next - 1)->attachment;
        }
    }
}

int SlotData::FindAttachment(std::string_view wanted) const {
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        if (attachments[i].name == wanted) return static_cast<int>(i);
    }
    return -1;
}

// Returns the first match. While a document is being read the list holds just the bones so far,
// which ReadBone uses to refuse duplicates and parents that come later.
int SkeletonData::FindBone(std::string_view wanted) const {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == wanted) return static_cast<int>(i);
    }
    return -1;
}

int SkeletonData::FindSlot(std::string_view wanted) const {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name == wanted) return static_cast<int>(i);
    }
    return -1;
}

const SkeletonAnimationData* SkeletonData::FindAnimation(std::string_view wanted) const {
    for (const SkeletonAnimationData& a : animations) {
        if (a.name == wanted) return &a;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Triangulation
// ---------------------------------------------------------------------------------------------

namespace {

// Twice the signed area of triangle o, a, b: positive for a counter-clockwise turn, negative for a
// clockwise one, 0 on a line. (0,0), (1,0), (0,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// True when each segment has its ends strictly on opposite sides of the other. Touching ends and
// collinear overlaps produce a zero and do not count.
bool SegmentsCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    const float d1 = Cross(c, d, a);
    const float d2 = Cross(c, d, b);
    const float d3 = Cross(a, b, c);
    const float d4 = Cross(a, b, d);
    return ((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) &&
           ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f));
}

bool InsideTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    // Counter-clockwise a, b, c; points on an edge count as inside (they would split the ear).
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

}  // namespace

// Splits an outline, given in either direction, into triangles of indexes into points, which Draw
// copies into its batch. On false, triangles is empty: there was no usable area, edges crossed or
// no corner could be clipped. n corners give at most n - 2 triangles, fewer when some are
// straight.
bool TriangulatePolygon(const std::vector<Vector2>& points, std::vector<int>& triangles) {
    triangles.clear();
    const int n = static_cast<int>(points.size());
    if (n < 3) return false;
    auto point = [&](int i) { return points[static_cast<std::size_t>(i)]; };
    // Shoelace sum, twice the signed area; its sign tells the direction. The unit square (0,0),
    // (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, so it runs counter-clockwise.
    float area = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Vector2 a = point(i);
        const Vector2 b = point((i + 1) % n);
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1e-9f) return false;
    // Tests each pair of edges that share no corner; j starts at i + 2 because edge i + 1 begins
    // where edge i ends. The cost grows with the square of the corner count.
    for (int i = 0; i < n; ++i) {
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (SegmentsCross(point(i), point((i + 1) % n), point(j), point((j + 1) % n))) {
                return false;
            }
        }
    }
    // Ear clipping over the outline taken counter-clockwise.
    std::vector<int> ring(static_cast<std::size_t>(n));
    // A clockwise outline is walked backwards, so the tests below handle one direction only. The
    // ring holds indexes, so the output still refers to the caller's order.
    for (int i = 0; i < n; ++i) ring[static_cast<std::size_t>(i)] = area > 0.0f ? i : n - 1 - i;
    auto at = [&](int k) { return point(ring[static_cast<std::size_t>(k)]); };
    // Each pass removes one corner, then starts over with the shorter ring. For the unit square
    // corner 0 goes first: it emits 3, 0, 1 and leaves 1, 2, 3, which the code after the loop
    // emits.
    while (ring.size() > 3) {
        const int m = static_cast<int>(ring.size());
        bool clipped = false;
        for (int i = 0; i < m && !clipped; ++i) {
            const int ia = (i + m - 1) % m;
            const int ic = (i + 1) % m;
            const Vector2 a = at(ia);
            const Vector2 b = at(i);
            const Vector2 c = at(ic);
            const float turn = Cross(a, b, c);
            if (turn < 0.0f) continue;  // a reflex corner
            if (turn > 0.0f) {
                bool empty = true;
                for (int k = 0; k < m && empty; ++k) {
                    if (k == ia || k == i || k == ic) continue;
                    const Vector2 p = at(k);
                    // An outline may visit a position twice. Such a twin of a corner lies on the
                    // triangle's edge and would block an ear that is otherwise free.
                    if (p == a || p == b || p == c) continue;
                    empty = !InsideTriangle(p, a, b, c);
                }
                // Another corner lies in this triangle, so it cannot be cut off yet; it may become
                // an ear once others are gone.
                if (!empty) continue;
                triangles.push_back(ring[static_cast<std::size_t>(ia)]);
                triangles.push_back(ring[static_cast<std::size_t>(i)]);
                triangles.push_back(ring[static_cast<std::size_t>(ic)]);
            }
            // An ear, or a straight corner that holds no area: either way it goes.
            ring.erase(ring.begin() + i);
            clipped = true;
        }
        // A full round without a removal would repeat forever. The triangles found so far are
        // dropped, so no caller gets half a polygon.
        if (!clipped) {
            triangles.clear();
            return false;
        }
    }
    if (Cross(at(0), at(1), at(2)) > 0.0f) {
        for (int k = 0; k < 3; ++k) triangles.push_back(ring[static_cast<std::size_t>(k)]);
    }
    return !triangles.empty();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Reading documents
// ---------------------------------------------------------------------------------------------

namespace {

using json = nlohmann::json;

// Fails on a key outside the list, so a misspelt optional key is reported instead of quietly
// leaving a default. The argument must already be known to be an object, hence the RequireObject
// call before it in each reader.
void CheckKeys(const json& object, std::initializer_list<const char*> allowed, LoadContext& ctx,
               const char* what) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const bool known = std::any_of(allowed.begin(), allowed.end(),
                                       [&](const char* k) { return it.key() == k; });
        if (known) continue;
        LoadContext::Scope s(ctx, it.key());
        std::string list;
        for (const char* k : allowed) list += (list.empty() ? "" : ", ") + std::string(k);
        ctx.Fail("unknown key '" + it.key() + "' in " + what + "; expected one of " + list);
    }
}

// Readers go on to use the value without another check, so they depend on Fail not returning.
void RequireObject(const json& j, LoadContext& ctx, const char* what) {
    if (!j.is_object()) ctx.Fail(std::string("wrong type: expected ") + what + detail::Got(j));
}

// A missing key leaves out as it was, so the caller's initial value is the default. A key that is
// present goes to the codec, null included.
template <class T>
void ReadOptional(const json& object, const char* key, T& out, LoadContext& ctx) {
    auto it = object.find(key);
    if (it == object.end()) return;
    LoadContext::Scope s(ctx, key);
    FieldCodec<T>::Read(*it, out, ctx);
}

std::string ReadName(const json& object, LoadContext& ctx, const char* what) {
    auto it = object.find("name");
    if (it == object.end()) ctx.Fail(std::string("missing key 'name' in ") + what);
    LoadContext::Scope s(ctx, "name");
    std::string name;
    FieldCodec<std::string>::Read(*it, name, ctx);
    if (name.empty()) ctx.Fail(std::string("empty name for ") + what);
    return name;
}

// data holds the bones read before this one. Looking the parent up there gives it a lower index,
// the order UpdateWorldTransform needs for its single pass, and rules out cycles and a bone that
// is its own parent.
BoneData ReadBone(const json& j, const SkeletonData& data, LoadContext& ctx) {
    RequireObject(j, ctx, "a bone object");
    CheckKeys(j, {"name", "parent", "length", "x", "y", "rotation", "scaleX", "scaleY"}, ctx,
              "a bone");
    BoneData bone;
    bone.name = ReadName(j, ctx, "a bone");
    if (data.FindBone(bone.name) >= 0) ctx.Fail("a second bone named '" + bone.name + "'");
    if (auto it = j.find("parent"); it != j.end() && !it->is_null()) {
        LoadContext::Scope s(ctx, "parent");
        std::string parent;
        FieldCodec<std::string>::Read(*it, parent, ctx);
        bone.parent = data.FindBone(parent);
        if (bone.parent < 0) {
            ctx.Fail("unknown parent bone '" + parent + "' (parents come before their children)");
        }
    }
    ReadOptional(j, "length", bone.length, ctx);
    ReadOptional(j, "x", bone.x, ctx);
    ReadOptional(j, "y", bone.y, ctx);
    ReadOptional(j, "rotation", bone.rotation, ctx);
    ReadOptional(j, "scaleX", bone.scaleX, ctx);
    ReadOptional(j, "scaleY", bone.scaleY, ctx);
    return bone;
}

// The type decides which keys are allowed, so a key that belongs to another shape is an error. The
// name comes from the key in the enclosing object.
AttachmentData ReadAttachment(const std::string& name, const json& j, LoadContext& ctx) {
    RequireObject(j, ctx, "an attachment object");
    AttachmentData a;
    a.name = name;
    std::string type;
    {
        auto it = j.find("type");
        if (it == j.end()) ctx.Fail("missing key 'type' (rect, roundedRect, circle or polygon)");
        LoadContext::Scope s(ctx, "type");
        FieldCodec<std::string>::Read(*it, type, ctx);
    }
    if (type == "rect" || type == "roundedRect") {
        a.shape = type == "rect" ? AttachmentShape::Rect : AttachmentShape::RoundedRect;
        // Only the rounded form accepts a radius; for a plain rect CheckKeys has already refused
        // it, so the shared read below finds none.
        if (a.shape == AttachmentShape::Rect) {
            CheckKeys(j, {"type", "x", "y", "width", "height", "rotation", "color"}, ctx,
                      "a rect attachment");
        } else {
            CheckKeys(j, {"type", "x", "y", "width", "height", "rotation", "radius", "color"}, ctx,
                      "a roundedRect attachment");
        }
        ReadOptional(j, "x", a.position.x, ctx);
        ReadOptional(j, "y", a.position.y, ctx);
        ReadOptional(j, "width", a.size.x, ctx);
        ReadOptional(j, "height", a.size.y, ctx);
        ReadOptional(j, "rotation", a.rotation, ctx);
        ReadOptional(j, "radius", a.radius, ctx);
        if (!(a.size.x > 0.0f) || !(a.size.y > 0.0f)) {
            ctx.Fail("a " + type + " needs a positive width and height");
        }
        if (a.radius < 0.0f) ctx.Fail("a negative corner radius");
    } else if (type == "circle") {
        a.shape = AttachmentShape::Circle;
        CheckKeys(j, {"type", "x", "y", "radius", "color"}, ctx, "a circle attachment");
        ReadOptional(j, "x", a.position.x, ctx);
        ReadOptional(j, "y", a.position.y, ctx);
        ReadOptional(j, "radius", a.radius, ctx);
        if (!(a.radius > 0.0f)) ctx.Fail("a circle needs a positive radius");
    } else if (type == "polygon") {
        a.shape = AttachmentShape::Polygon;
        CheckKeys(j, {"type", "points", "color"}, ctx, "a polygon attachment");
        auto it = j.find("points");
        if (it == j.end()) ctx.Fail("missing key 'points' in a polygon attachment");
        LoadContext::Scope s(ctx, "points");
        FieldCodec<std::vector<Vector2>>::Read(*it, a.points, ctx);
        if (a.points.size() < 3) ctx.Fail("a polygon needs at least 3 points");
        // Triangulated once here, so drawing only copies indexes and a bad outline is reported
        // when the document is read.
        if (!TriangulatePolygon(a.points, a.triangles)) {
            ctx.Fail("the polygon has no area or its outline crosses itself");
        }
    } else {
        LoadContext::Scope s(ctx, "type");
        ctx.Fail("unknown attachment type '" + type +
                 "'; expected rect, roundedRect, circle or polygon");
    }
    ReadOptional(j, "color", a.color, ctx);
    return a;
}

// The bone is looked up among those already in data, so bones must be read before slots. Likewise
// the slot's attachments are read before its setup attachment, whose name becomes an index into
// them.
SlotData ReadSlot(const json& j, const SkeletonData& data, LoadContext& ctx) {
    RequireObject(j, ctx, "a slot object");
    CheckKeys(j, {"name", "bone", "color", "attachment", "attachments"}, ctx, "a slot");
    SlotData slot;
    slot.name = ReadName(j, ctx, "a slot");
    if (data.FindSlot(slot.name) >= 0) ctx.Fail("a second slot named '" + slot.name + "'");
    {
        auto it = j.find("bone");
        if (it == j.end()) ctx.Fail("missing key 'bone' in slot '" + slot.name + "'");
        LoadContext::Scope s(ctx, "bone");
        std::string bone;
        FieldCodec<std::string>::Read(*it, bone, ctx);
        slot.bone = data.FindBone(bone);
        if (slot.bone < 0) ctx.Fail("unknown bone '" + bone + "'");
    }
    ReadOptional(j, "color", slot.color, ctx);
    if (auto it = j.find("attachments"); it != j.end()) {
        LoadContext::Scope s(ctx, "attachments");
        RequireObject(*it, ctx, "an object of attachments by name");
        // nlohmann::json keeps object keys sorted, so attachment indexes follow the names, not the
        // order in the document. One object cannot hold a name twice, so no duplicate check is
        // needed here.
        for (auto a = it->begin(); a != it->end(); ++a) {
            LoadContext::Scope as(ctx, a.key());
            slot.attachments.push_back(ReadAttachment(a.key(), a.value(), ctx));
        }
    }
    if (auto it = j.find("attachment"); it != j.end() && !it->is_null()) {
        LoadContext::Scope s(ctx, "attachment");
        std::string name;
        FieldCodec<std::string>::Read(*it, name, ctx);
        slot.attachment = slot.FindAttachment(name);
        if (slot.attachment < 0) {
            ctx.Fail("slot '" + slot.name + "' has no attachment named '" + name + "'");
        }
    }
    return slot;
}

Curve ReadCurve(const json& j, LoadContext& ctx) {
    LoadContext::Scope s(ctx, "curve");
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        struct Named {
            const char* name;
            Curve curve;
        };
        static const Named kNamed[] = {
            {"linear", {Curve::Type::Linear}},
            {"stepped", {Curve::Type::Stepped}},
            {"easeIn", {Curve::Type::Bezier, 0.42f, 0.0f, 1.0f, 1.0f}},
            {"easeOut", {Curve::Type::Bezier, 0.0f, 0.0f, 0.58f, 1.0f}},
            {"easeInOut", {Curve::Type::Bezier, 0.42f, 0.0f, 0.58f, 1.0f}},
        };
        for (const Named& n : kNamed) {
            if (name == n.name) return n.curve;
        }
        ctx.Fail("unknown curve '" + name +
                 "'; expected linear, stepped, easeIn, easeOut, easeInOut or [cx1, cy1, cx2, cy2]");
    }
    if (!j.is_array() || j.size() != 4) {
        ctx.Fail("wrong type: expected a curve name or [cx1, cy1, cx2, cy2]" + detail::Got(j));
    }
    float v[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        LoadContext::Scope e(ctx, i);
        FieldCodec<float>::Read(j[i], v[i], ctx);
    }
    // Curve::Apply bisects on x and needs it to rise steadily, which holds while both x controls
    // stay in this range. cy1 and cy2 are free: a cy2 of 1.5 lets the value overshoot the next key
    // and come back.
    if (v[0] < 0.0f || v[0] > 1.0f || v[2] < 0.0f || v[2] > 1.0f) {
        ctx.Fail("a curve's cx1 and cx2 must lie between 0 and 1");
    }
    return {Curve::Type::Bezier, v[0], v[1], v[2], v[3]};
}

/// Reads the "time" of a key and checks it does not go back from the previous one.
float ReadTime(const json& key, float previous, LoadContext& ctx) {
    float time = 0.0f;
    ReadOptional(key, "time", time, ctx);
    LoadContext::Scope s(ctx, "time");
    if (time < 0.0f) ctx.Fail("a key time before 0");
    // Equal times are allowed and make a jump; a smaller one would break the binary searches in
    // Sample and Apply.
    if (time < previous) {
        ctx.Fail("key times must not go back (this one comes after " + std::to_string(previous) +
                 " s)");
    }
    return time;
}

// Reads a timeline in document order; readValue turns one key object into its value and supplies
// the defaults. An empty array is refused, so a timeline is empty only when its key is absent,
// which is what Apply tests for.
template <class V, class ReadValue>
std::vector<Key<V>> ReadKeys(const json& j, LoadContext& ctx,
                             std::initializer_list<const char*> keys, const char* what,
                             ReadValue readValue) {
    if (!j.is_array() || j.empty()) {
        ctx.Fail("wrong type: expected an array of at least one key" + detail::Got(j));
    }
    std::vector<Key<V>> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, i);
        const json& k = j[i];
        RequireObject(k, ctx, "a key object");
        CheckKeys(k, keys, ctx, what);
        Key<V> key;
        key.time = ReadTime(k, out.empty() ? 0.0f : out.back().time, ctx);
        key.value = readValue(k);
        if (auto c = k.find("curve"); c != k.end()) key.curve = ReadCurve(*c, ctx);
        out.push_back(key);
    }
    return out;
}

// Times do not go back within a timeline, so its last entry is its latest; a bone without keys
// gives 0.
float LastTime(const BoneTimeline& t) {
    float last = 0.0f;
    if (!t.rotate.empty()) last = std::max(last, t.rotate.back().time);
    if (!t.translate.empty()) last = std::max(last, t.translate.back().time);
    if (!t.scale.empty()) last = std::max(last, t.scale.back().time);
    return last;
}

float LastTime(const SlotTimeline& t) {
    float last = 0.0f;
    if (!t.color.empty()) last = std::max(last, t.color.back().time);
    if (!t.attachment.empty()) last = std::max(last, t.attachment.back().time);
    return last;
}

BoneTimeline ReadBoneTimeline(int bone, const json& j, LoadContext& ctx) {
    RequireObject(j, ctx, "an object of bone timelines");
    CheckKeys(j, {"rotate", "translate", "scale"}, ctx, "a bone's timelines");
    BoneTimeline t;
    t.bone = bone;
    if (auto it = j.find("rotate"); it != j.end()) {
        LoadContext::Scope s(ctx, "rotate");
        t.rotate = ReadKeys<float>(*it, ctx, {"time", "angle", "curve"}, "a rotate key",
                                   [&](const json& k) {
                                       float angle = 0.0f;
                                       ReadOptional(k, "angle", angle, ctx);
                                       return angle;
                                   });
    }
    for (const char* name : {"translate", "scale"}) {
        auto it = j.find(name);
        if (it == j.end()) continue;
        const bool scale = std::string_view(name) == "scale";
        LoadContext::Scope s(ctx, name);
        auto keys =
            ReadKeys<Vector2>(*it, ctx, {"time", "x", "y", "curve"},
                              scale ? "a scale key" : "a translate key", [&](const json& k) {
                                  // Neutral values for the way Apply uses them: scale multiplies,
                                  // so 1; translate adds, so 0. A scale key with only x 2 gives
                                  // (2, 1).
                                  Vector2 v = scale ? Vector2{1.0f, 1.0f} : Vector2{};
                                  ReadOptional(k, "x", v.x, ctx);
                                  ReadOptional(k, "y", v.y, ctx);
                                  return v;
                              });
        (scale ? t.scale : t.translate) = std::move(keys);
    }
    return t;
}

// Attachment keys have no curve, since a name cannot be mixed, so they are read apart from
// ReadKeys. Names are looked up in this slot's own attachments; the index means nothing in another
// slot.
SlotTimeline ReadSlotTimeline(int slot, const SlotData& data, const json& j, LoadContext& ctx) {
    RequireObject(j, ctx, "an object of slot timelines");
    CheckKeys(j, {"color", "attachment"}, ctx, "a slot's timelines");
    SlotTimeline t;
    t.slot = slot;
    if (auto it = j.find("color"); it != j.end()) {
        LoadContext::Scope s(ctx, "color");
        t.color = ReadKeys<Color>(*it, ctx, {"time", "color", "curve"}, "a color key",
                                  [&](const json& k) {
                                      Color c = Color::white();
                                      ReadOptional(k, "color", c, ctx);
                                      return c;
                                  });
    }
    if (auto it = j.find("attachment"); it != j.end()) {
        LoadContext::Scope s(ctx, "attachment");
        if (!it->is_array() || it->empty()) {
            ctx.Fail("wrong type: expected an array of at least one key" + detail::Got(*it));
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            LoadContext::Scope ks(ctx, i);
            const json& k = (*it)[i];
            RequireObject(k, ctx, "a key object");
            CheckKeys(k, {"time", "name"}, ctx, "an attachment key");
            AttachmentKey key;
            key.time = ReadTime(k, t.attachment.empty() ? 0.0f : t.attachment.back().time, ctx);
            auto name = k.find("name");
            if (name == k.end()) ctx.Fail("missing key 'name' (an attachment name or null)");
            if (!name->is_null()) {
                LoadContext::Scope ns(ctx, "name");
                std::string wanted;
                FieldCodec<std::string>::Read(*name, wanted, ctx);
                key.attachment = data.FindAttachment(wanted);
                if (key.attachment < 0) {
                    ctx.Fail("slot '" + data.name + "' has no attachment named '" + wanted + "'");
                }
            }
            t.attachment.push_back(key);
        }
    }
    return t;
}

// Bone and slot names become indexes here, so playing needs no lookups by name. last follows the
// latest key of all timelines and becomes the duration when none is given.
SkeletonAnimationData ReadAnimation(const std::string& name, const json& j,
                                    const SkeletonData& data, LoadContext& ctx) {
    RequireObject(j, ctx, "an animation object");
    CheckKeys(j, {"duration", "bones", "slots"}, ctx, "an animation");
    SkeletonAnimationData a;
    a.name = name;
    float last = 0.0f;
    if (auto it = j.find("bones"); it != j.end()) {
        LoadContext::Scope s(ctx, "bones");
        RequireObject(*it, ctx, "an object of timelines by bone name");
        for (auto b = it->begin(); b != it->end(); ++b) {
            LoadContext::Scope bs(ctx, b.key());
            const int bone = data.FindBone(b.key());
            if (bone < 0) ctx.Fail("unknown bone '" + b.key() + "'");
            a.bones.push_back(ReadBoneTimeline(bone, b.value(), ctx));
            last = std::max(last, LastTime(a.bones.back()));
        }
    }
    if (auto it = j.find("slots"); it != j.end()) {
        LoadContext::Scope s(ctx, "slots");
        RequireObject(*it, ctx, "an object of timelines by slot name");
        for (auto sl = it->begin(); sl != it->end(); ++sl) {
            LoadContext::Scope ss(ctx, sl.key());
            const int slot = data.FindSlot(sl.key());
            if (slot < 0) ctx.Fail("unknown slot '" + sl.key() + "'");
            a.slots.push_back(ReadSlotTimeline(slot, data.slots[static_cast<std::size_t>(slot)],
                                               sl.value(), ctx));
            last = std::max(last, LastTime(a.slots.back()));
        }
    }
    a.duration = last;
    if (auto it = j.find("duration"); it != j.end()) {
        LoadContext::Scope s(ctx, "duration");
        FieldCodec<float>::Read(*it, a.duration, ctx);
        // A longer duration holds the final pose: a last key at 1.2 s and a duration of 2 give 0.8
        // s of rest. With a shorter one, Apply's clamp would keep the last keys from ever being
        // reached.
        if (a.duration < last) {
            ctx.Fail("the duration ends before the last key (" + std::to_string(last) + " s)");
        }
    }
    return a;
}

}  // namespace

std::shared_ptr<SkeletonData> SkeletonData::Parse(const nlohmann::json& document,
                                                  const std::string& source,
                                                  const std::string& defaultName) {
    // The order of the parts matters: slots name bones, animations name both, and each lookup sees
    // what data holds by then. A failure ends the whole parse, so the caller gets complete data or
    // none.
    LoadContext ctx(source);
    RequireObject(document, ctx, "a skeleton object {\"bones\", \"slots\", \"animations\"}");
    CheckKeys(document, {"name", "bones", "slots", "animations"}, ctx, "a skeleton");
    auto data = std::make_shared<SkeletonData>();
    data->name = defaultName;
    ReadOptional(document, "name", data->name, ctx);
    {
        auto it = document.find("bones");
        if (it == document.end()) ctx.Fail("missing key 'bones'");
        LoadContext::Scope s(ctx, "bones");
        if (!it->is_array() || it->empty()) {
            ctx.Fail("wrong type: expected an array of at least one bone" + detail::Got(*it));
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            LoadContext::Scope bs(ctx, i);
            data->bones.push_back(ReadBone((*it)[i], *data, ctx));
        }
    }
    if (auto it = document.find("slots"); it != document.end()) {
        LoadContext::Scope s(ctx, "slots");
        if (!it->is_array()) ctx.Fail("wrong type: expected an array of slots" + detail::Got(*it));
        for (std::size_t i = 0; i < it->size(); ++i) {
            LoadContext::Scope ss(ctx, i);
            data->slots.push_back(ReadSlot((*it)[i], *data, ctx));
        }
    }
    if (auto it = document.find("animations"); it != document.end()) {
        LoadContext::Scope s(ctx, "animations");
        RequireObject(*it, ctx, "an object of animations by name");
        for (auto a = it->begin(); a != it->end(); ++a) {
            LoadContext::Scope as(ctx, a.key());
            data->animations.push_back(ReadAnimation(a.key(), a.value(), *data, ctx));
        }
    }
    return data;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Files
// ---------------------------------------------------------------------------------------------

std::shared_ptr<SkeletonData> SkeletonData::Load(const std::string& path, std::string& error) {
    // Weak pointers let callers share one object while someone holds it, without keeping it
    // loaded; after the last owner lets go, the next Load reads the file again. A change made
    // through one pointer shows in all.
    static std::unordered_map<std::string, std::weak_ptr<SkeletonData>> cache;
    const std::filesystem::path file = World::ContentRoot() / (path + ".json");
    // Normalised, so that skeletons/./pants and skeletons/pants meet in one entry.
    const std::string key = file.lexically_normal().string();
    if (auto it = cache.find(key); it != cache.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    std::error_code ec;
    // This overload does not throw; a test that fails counts as a missing file.
    if (!std::filesystem::exists(file, ec)) {
        error = "no skeleton file " + file.string();
        return nullptr;
    }
    std::shared_ptr<SkeletonData> data;
    try {
        // The file's stem is the name unless the document gives one: skeletons/pants.json yields
        // pants. Failures return before the cache is written, so the next call tries the file
        // again.
        data = Parse(ReadJsonFile(file), file.string(), file.stem().string());
    } catch (const ContentError& e) {
        error = e.what();
        return nullptr;
    }
    cache[key] = data;
    return data;
}

// Routes the asset resolver's skeleton paths through Load, so users that name the same file share
// one SkeletonData while it is alive.
void UseSkeletonFiles() {
    AssetResolver<SkeletonData>::Set([](const std::string& path, std::string& error) {
        return SkeletonData::Load(path, error);
    });
}

}  // namespace tug
