#pragma once
// AnimationClip: a named, timed set of property tracks that an Animator plays.
//
// In data a clip is a path to content/<path>.json (usually content/animations/):
//
//   {
//     "name": "PopupShow",            // optional: the file's name without ".json"
//     "length": 0.25,                 // seconds
//     "loop": false,                  // optional
//     "tracks": [
//       {"path": "Content", "property": "localScale",
//        "keys": [{"time": 0, "value": 0.8, "ease": "OutBack"}, {"time": 0.25, "value": 1}]},
//       {"path": "Content", "property": "alpha",
//        "keys": [{"time": 0, "value": 0}, {"time": 0.15, "value": 1}]}
//     ]
//   }
//
// A track animates one property of the object at `path` below the animator's object ("" or "."
// is the object itself). Properties: "localPosition" and "localScale" (a number, [x, y] or
// [x, y, z]; a single number scales all three axes), "anchoredPosition" ([x, y]), "rotationZ"
// (degrees) and "alpha" (0..1: the CanvasGroup on the target, else its Graphic's colour).
// Between two keys the value moves by the first key's `ease` ("Linear" unless named); before the
// first key and after the last the nearest key's value holds. The clip's name is the animator
// state that plays it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/field_codec.h"
#include "engine/math/vector.h"
#include "engine/tween/ease.h"

namespace tug {

enum class AnimatedProperty : std::uint8_t {
    LocalPosition,
    LocalScale,
    AnchoredPosition,
    RotationZ,
    Alpha,
};

/// The data name of a property ("localScale").
const char* AnimatedPropertyName(AnimatedProperty property);

struct AnimationKey {
    /// Seconds from the start of the clip.
    float time = 0.0f;
    /// The value; one-number properties use x.
    Vector3 value{};
    /// Easing from this key to the next.
    Ease ease = Ease::Linear;
};

struct AnimationTrack {
    /// Object below the animator's object; empty for the object itself.
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalScale;
    /// At least one, in increasing time.
    std::vector<AnimationKey> keys;

    /// The value at `time` seconds.
    Vector3 Evaluate(float time) const;
};

class AnimationClip {
  public:
    /// The state name that plays this clip.
    std::string name;
    /// Seconds.
    float length = 0.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    /// Reads a clip document; `defaultName` is used when it has no "name". Throws ContentError
    /// naming `source` and the place.
    static std::shared_ptr<AnimationClip> Parse(const nlohmann::json& document,
                                                const std::string& source,
                                                const std::string& defaultName);
    /// Reads content/<path>.json once and keeps it (the same path gives the same clip, so clips
    /// can be compared by identity); null with `error` set.
    static std::shared_ptr<AnimationClip> Load(const std::string& path, std::string& error);
    /// Forgets every loaded clip.
    static void ClearCache();
};

/// Sets AssetResolver<AnimationClip> to AnimationClip::Load (done by RegisterAnimTypes).
void UseAnimationClipFiles();

}  // namespace tug
