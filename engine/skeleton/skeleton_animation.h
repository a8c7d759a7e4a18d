#pragma once
// SkeletonAnimation: shows a skeleton on its object and plays its animations.
//
//   auto* zip = object->AddComponent<SkeletonAnimation>();
//   zip->setSkeletonData(SkeletonData::Load("skeletons/pants", error));
//   TrackEntryHandle entry = zip->state().SetAnimation(0, "buckle", false);
//   entry->Complete += [zip](TrackEntry&) { zip->timeScale = 0.0f; };   // freeze it closed
//
// In data: {"type": "SkeletonAnimation", "skeletonData": "skeletons/pants",
//           "animationName": "idle", "loop": true, "timeScale": 1, "color": "#FFFFFF"}.
//
// When it wakes (or gets new data) it builds its Skeleton and AnimationState, poses the setup
// pose and, when animationName is set, plays it on track 0. Every Update it advances the state
// by the scaled frame time times timeScale (0 freezes the skeleton where it is), raises the
// track events, applies the pose and places the bones. It draws through the render system in
// one batch: each slot's attachment in slot order, in the slot's colour times this colour,
// sorted with the other renderers by sorting layer and order.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/renderer.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"

namespace tug {

class SkeletonAnimation : public Renderer {
  public:
    static void Reflect(TypeBuilder<SkeletonAnimation>& t);

    std::shared_ptr<SkeletonData> skeletonData;
    /// Played on track 0 when the skeleton is built; empty for none.
    std::string animationName;
    bool loop = false;
    /// The skeleton's overall speed: multiplies every track; 0 freezes it.
    float timeScale = 1.0f;
    /// Tints every slot.
    Color color = Color::white();

    /// Replaces the data and rebuilds the skeleton and its state at once.
    void setSkeletonData(std::shared_ptr<SkeletonData> data);
    /// True once there is a skeleton to play (data set and built).
    bool valid() const { return skeleton_ != nullptr; }
    /// The animation state; a misuse warning and an empty state without data.
    AnimationState& state();
    Skeleton* skeleton() const { return skeleton_.get(); }

    /// Shortcuts for state().SetAnimation / AddAnimation.
    TrackEntryHandle SetAnimation(int track, std::string_view name, bool loop);
    TrackEntryHandle AddAnimation(int track, std::string_view name, bool loop, float delay = 0.0f);
    /// Applies the current pose now (the next Update does it anyway).
    void ApplyPose();
    /// A bone's origin in world units, or the object's position when there is no such bone.
    Vector2 BoneWorldPosition(std::string_view bone) const;

    void Draw(RenderContext& context) override;

  protected:
    void Awake() override;
    void Update() override;
    bool animating() const override;

  private:
    void Build();

    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    std::shared_ptr<const SkeletonData> built_;  // the data skeleton_ was built from
};

/// Keeps the registration of SkeletonAnimation (static libraries drop unreferenced ones) and
/// sets the loader of skeleton files. Call once at start-up, before content is loaded.
void RegisterSkeletonTypes();

}  // namespace tug
