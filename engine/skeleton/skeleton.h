#pragma once
// Skeleton: one posed instance of a SkeletonData. Animations write the bones' local values and
// the slots' colours and attachments; UpdateWorldTransform then places every bone in the
// skeleton's frame (the frame of the object that shows it).
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/affine2.h"
#include "engine/skeleton/skeleton_data.h"

namespace tug {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    // Local pose, relative to the parent.
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;  ///< degrees
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    /// Bone frame -> skeleton frame, as of the last UpdateWorldTransform.
    Affine2 world{};

    /// The bone's origin in the skeleton's frame.
    Vector2 worldPosition() const { return {world.tx, world.ty}; }
    /// Direction of the bone's x axis in the skeleton's frame, degrees.
    float worldRotation() const;
};

struct Slot {
    const SlotData* data = nullptr;
    int bone = 0;
    Color color = Color::white();
    int attachment = -1;  ///< index in data->attachments, -1 for none

    /// What the slot shows, or null.
    const AttachmentData* attachmentData() const {
        return attachment >= 0 ? &data->attachments[static_cast<std::size_t>(attachment)] : nullptr;
    }
};

class Skeleton {
  public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    /// In draw order, back to front.
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    Bone* FindBone(std::string_view name);
    const Bone* FindBone(std::string_view name) const;
    Slot* FindSlot(std::string_view name);
    const Slot* FindSlot(std::string_view name) const;

    /// Every bone and slot back to its setup values.
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    /// Recomputes every bone's world affine from the local poses, parents first.
    void UpdateWorldTransform();

  private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
};

}  // namespace tug
