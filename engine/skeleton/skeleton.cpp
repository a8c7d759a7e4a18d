/*
 * Builds a posable instance of shared skeleton data and turns its local poses into world affines.
 * The constructor makes one bone and one slot per data entry, at the same index, so an index found
 * in the data by name also addresses the instance. The setup methods restore only local values and
 * slot contents; UpdateWorldTransform has to run after a pose changes and before world values are
 * read.
 */
#include "engine/skeleton/skeleton.h"

#include <cmath>

namespace tug {

// atan2 covers -180 to 180 degrees, so a bone turned to 270 reads as -90.
float Bone::worldRotation() const {
    return std::atan2(world.b, world.a) * Mathf::Rad2Deg;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    bones_.resize(data_->bones.size());
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        // Points into data_, which this skeleton co-owns, so it holds as long as the bone list is
        // not resized.
        bones_[i].data = &data_->bones[i];
        bones_[i].parent = data_->bones[i].parent;
    }
    slots_.resize(data_->slots.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    const int index = data_->FindBone(name);
    return index >= 0 ? &bones_[static_cast<std::size_t>(index)] : nullptr;
}

const Bone* Skeleton::FindBone(std::string_view name) const {
    const int index = data_->FindBone(name);
    return index >= 0 ? &bones_[static_cast<std::size_t>(index)] : nullptr;
}

Slot* Skeleton::FindSlot(std::string_view name) {
    const int index = data_->FindSlot(name);
    return index >= 0 ? &slots_[static_cast<std::size_t>(index)] : nullptr;
}

const Slot* Skeleton::FindSlot(std::string_view name) const {
    const int index = data_->FindSlot(name);
    return index >= 0 ? &slots_[static_cast<std::size_t>(index)] : nullptr;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : bones_) {
        const BoneData& d = *bone.data;
        bone.x = d.x;
        bone.y = d.y;
        bone.rotation = d.rotation;
        bone.scaleX = d.scaleX;
        bone.scaleY = d.scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (Slot& slot : slots_) {
        slot.bone = slot.data->bone;
        slot.color = slot.data->color;
        slot.attachment = slot.data->attachment;
    }
}

void Skeleton::UpdateWorldTransform() {
    // Parents come before their children in the data, so one pass in order is enough.
    for (Bone& bone : bones_) {
        const Affine2 local =
            Affine2::TRS({bone.x, bone.y}, bone.rotation, {bone.scaleX, bone.scaleY});
        // The local affine acts first: an unturned, unscaled parent at x 10 puts a child with
        // local x 5 at x 15.
        bone.world =
            bone.parent >= 0 ? bones_[static_cast<std::size_t>(bone.parent)].world * local : local;
    }
}

}  // namespace tug
