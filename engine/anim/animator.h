#pragma once
// Animator: plays the clips of its controller on its object and the objects below it.
//
//   {"type": "Animator", "updateMode": "UnscaledTime",
//    "controller": {"clips": ["animations/PopupShow", "animations/PopupHide"]}}
//
//   animator->Play("PopupShow");   // from its start; again from the start if it was playing
//
// Each clip of the controller is a state named after the clip. Play samples the state's start at
// once, then every Update advances it by the frame's game time (updateMode Normal) or unscaled
// time (UnscaledTime: it runs while the time scale is 0) times `speed`, and applies the clip's
// tracks. A clip that does not loop stops at its last frame and holds it. Nothing is applied
// while no state has been played, and nothing runs while the object is inactive.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace tug {

/// The clips an Animator can play, one state per clip.
struct AnimatorController {
    std::vector<std::shared_ptr<AnimationClip>> animationClips;

    /// The clip of the state `name`, or null.
    const AnimationClip* FindClip(std::string_view name) const;
    /// True when this very clip (not merely one of the same name) is held.
    bool HasClip(const AnimationClip* clip) const;
};

/// Data form: {"clips": ["animations/PopupShow", ...]}. Two clips with one name are an error.
template <>
struct FieldCodec<AnimatorController> {
    static void Read(const nlohmann::json& j, AnimatorController& out, LoadContext& ctx);
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component {
  public:
    AnimatorController runtimeAnimatorController;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    /// Multiplies the time the states advance by.
    float speed = 1.0f;

    /// Plays the state `stateName` from its start (restarts it when it is playing). An unknown
    /// state logs one warning and changes nothing.
    void Play(const std::string& stateName);
    bool HasState(std::string_view stateName) const;
    /// The clip of a state, or null.
    const AnimationClip* FindClip(std::string_view stateName) const {
        return runtimeAnimatorController.FindClip(stateName);
    }
    /// Seconds of `clip` when the controller holds that very clip; 0 otherwise.
    float ClipLength(const AnimationClip* clip) const;

    /// The state played last ("" before any).
    const std::string& currentStateName() const { return stateName_; }
    /// Seconds into the current state (wrapped for a looping clip).
    float stateTime() const { return time_; }
    /// True while the current state has not reached its end (always for a looping clip).
    bool isPlaying() const { return playing_; }
    /// Advances the current state by `seconds` and applies it (what Update does each frame).
    void Advance(float seconds);

    void Update() override;
    bool animating() const override { return playing_; }

    static void Reflect(TypeBuilder<Animator>& t);

  private:
    struct Binding {
        const AnimationTrack* track = nullptr;
        Ref<Transform> target;
    };
    void Bind();
    void Apply();

    std::shared_ptr<AnimationClip> clip_;  // the current state's clip
    std::vector<Binding> bindings_;
    std::string stateName_;
    float time_ = 0.0f;
    bool playing_ = false;
};

/// Names the animation types so the linker keeps their registration, and sets the clip loader.
void RegisterAnimTypes();

}  // namespace tug
