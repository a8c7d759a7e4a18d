#pragma once
// SkeletonData: the shared, read-only description of a skeletal animation: bones, slots with
// shape attachments, and named animations. Loaded from content/<path>.json (usually
// content/skeletons/<name>.json) in this format (comments allowed, every key checked):
//
//   {
//     "name": "pants",                              // optional: the file's name
//     "bones": [                                    // parents before their children
//       {"name": "root"},
//       {"name": "slider", "parent": "root", "length": 0.1,
//        "x": 0, "y": -0.4, "rotation": 0, "scaleX": 1, "scaleY": 1}
//     ],
//     "slots": [                                    // draw order: back to front
//       {"name": "leg", "bone": "root", "color": "#FFFFFF", "attachment": "cloth",
//        "attachments": {
//          "cloth": {"type": "polygon", "points": [[-1, 0], [1, 0], [0, 1]], "color": "#2E4A7D"},
//          "band":  {"type": "rect", "x": 0, "y": 1, "width": 2, "height": 0.2, "rotation": 0},
//          "tab":   {"type": "roundedRect", "width": 0.2, "height": 0.3, "radius": 0.05},
//          "knob":  {"type": "circle", "x": 0, "y": 0, "radius": 0.05}
//        }}
//     ],
//     "animations": {
//       "buckle": {
//         "duration": 0.8,                          // optional: the last key's time
//         "bones": {
//           "slider": {
//             "translate": [{"time": 0, "x": 0, "y": 0, "curve": "easeInOut"},
//                           {"time": 0.8, "x": 0, "y": 0.9}],
//             "rotate":    [{"time": 0, "angle": 0, "curve": [0.3, 0, 0.7, 1]},
//                           {"time": 0.8, "angle": 10}],
//             "scale":     [{"time": 0, "x": 1, "y": 1, "curve": "stepped"}]
//           }
//         },
//         "slots": {
//           "leg": {
//             "color":      [{"time": 0, "color": "#FFFFFF"}, {"time": 0.8, "color": "#FF8080"}],
//             "attachment": [{"time": 0.8, "name": "band"}, {"time": 0.9, "name": null}]
//           }
//         }
//       }
//     }
//   }
//
// Units are the skeleton object's local units; angles are degrees, counter-clockwise. A bone's
// pose is relative to its parent (root bones: to the skeleton object). Attachments are shapes in
// their bone's frame: "rect" and "roundedRect" centred on (x, y) with width, height, rotation
// (and radius), "circle" at (x, y) with radius, "polygon" through points (any simple outline,
// either winding; split into triangles on load). Each has a colour (white by default) that
// multiplies the slot's colour. A slot shows its "attachment" (none when missing or null).
//
// Timelines: "translate" adds (x, y) to the bone's setup position, "rotate" adds "angle" to its
// setup rotation, "scale" multiplies its setup scale; a slot's "color" replaces its colour and
// "attachment" switches what it shows ("name": null hides it). Keys are in increasing time. From
// one key to the next, a value follows the first key's "curve": "linear" (the default),
// "stepped" (holds until the next key), a cubic Bezier [cx1, cy1, cx2, cy2] from (0, 0) to
// (1, 1) with 0 <= cx <= 1, or one of "easeIn", "easeOut", "easeInOut". Before the first key a
// value timeline holds the first key's value; after the last, the last one's. Attachment keys
// take effect at their time and hold; before the first one the slot keeps its setup attachment.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/field_codec.h"
#include "engine/math/vector.h"

namespace tug {

class Skeleton;

struct BoneData {
    std::string name;
    int parent = -1;      ///< index in SkeletonData::bones, -1 for a root bone
    float length = 0.0f;  ///< for tools and debugging; the tip is at (length, 0)
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;  ///< degrees
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

enum class AttachmentShape : std::uint8_t { Rect, RoundedRect, Circle, Polygon };

struct AttachmentData {
    std::string name;
    AttachmentShape shape = AttachmentShape::Rect;
    Vector2 position{};     ///< centre (rects, circles) in the bone's frame
    float rotation = 0.0f;  ///< degrees (rects)
    Vector2 size{1.0f, 1.0f};
    float radius = 0.0f;          ///< corner radius (roundedRect) or radius (circle)
    std::vector<Vector2> points;  ///< polygon outline, bone frame
    std::vector<int> triangles;   ///< polygon: index triples into points
    Color color = Color::white();
};

struct SlotData {
    std::string name;
    int bone = 0;
    Color color = Color::white();
    int attachment = -1;  ///< setup attachment: index in attachments, -1 for none
    std::vector<AttachmentData> attachments;

    /// Index of the attachment named `name`, or -1.
    int FindAttachment(std::string_view name) const;
};

/// How a value moves from one key to the next.
struct Curve {
    enum class Type : std::uint8_t { Linear, Stepped, Bezier };
    Type type = Type::Linear;
    float cx1 = 0.0f;
    float cy1 = 0.0f;
    float cx2 = 1.0f;
    float cy2 = 1.0f;

    /// Eased progress for linear progress `t` in [0, 1].
    float Apply(float t) const;
};

template <class V>
struct Key {
    float time = 0.0f;
    V value{};
    Curve curve;
};

struct BoneTimeline {
    int bone = 0;
    std::vector<Key<float>> rotate;       ///< degrees added to the setup rotation
    std::vector<Key<Vector2>> translate;  ///< added to the setup position
    std::vector<Key<Vector2>> scale;      ///< multiplies the setup scale
};

struct AttachmentKey {
    float time = 0.0f;
    int attachment = -1;  ///< -1 hides the slot
};

struct SlotTimeline {
    int slot = 0;
    std::vector<Key<Color>> color;
    std::vector<AttachmentKey> attachment;
};

class SkeletonAnimationData {
  public:
    std::string name;
    float duration = 0.0f;  ///< seconds
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;

    /// Poses `skeleton` at `time` seconds (clamped to the animation) over what it holds: keyed
    /// values replace, everything else is left alone.
    void Apply(Skeleton& skeleton, float time) const;
};

class SkeletonData {
  public:
    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<SkeletonAnimationData> animations;

    /// Index of the bone or slot named `name`, or -1.
    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    /// The animation named `name`, or null.
    const SkeletonAnimationData* FindAnimation(std::string_view name) const;

    /// Reads a skeleton document; `defaultName` is used when it has no "name". Throws
    /// ContentError naming `source`, the JSON pointer and the problem.
    static std::shared_ptr<SkeletonData> Parse(const nlohmann::json& document,
                                               const std::string& source,
                                               const std::string& defaultName);
    /// Reads content/<path>.json (kept while in use: the same path gives the same data); null
    /// with `error` set.
    static std::shared_ptr<SkeletonData> Load(const std::string& path, std::string& error);
};

/// Sets AssetResolver<SkeletonData> to SkeletonData::Load (done by RegisterSkeletonTypes).
void UseSkeletonFiles();

/// Splits a simple polygon (either winding) into triangles, index triples into `points`.
/// False when the outline is degenerate or crosses itself.
bool TriangulatePolygon(const std::vector<Vector2>& points, std::vector<int>& triangles);

}  // namespace tug
