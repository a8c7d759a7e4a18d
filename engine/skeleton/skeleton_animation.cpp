/*
 * Keeps one object's skeleton posed, animated and drawn. The data is a public field that can be
 * assigned directly, so built_ remembers what the skeleton and state were made from, and state(),
 * Awake and Update rebuild when the two differ. A frame advances the state, writes the local pose,
 * then places the bones; Draw only reads the result.
 */
#include "engine/skeleton/skeleton_animation.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/shape_builder.h"
#include "engine/time/time.h"

namespace tug {

TUG_COMPONENT(SkeletonAnimation, Renderer)

void SkeletonAnimation::Reflect(TypeBuilder<SkeletonAnimation>& t) {
    t.field("skeletonData", &SkeletonAnimation::skeletonData)
        .field("animationName", &SkeletonAnimation::animationName)
        .field("loop", &SkeletonAnimation::loop)
        .field("timeScale", &SkeletonAnimation::timeScale)
        .field("color", &SkeletonAnimation::color)
        .method("ClearTracks", [](SkeletonAnimation& s) { s.state().ClearTracks(); });
}

namespace {
const std::shared_ptr<const SkeletonData>& EmptyData() {
    static const std::shared_ptr<const SkeletonData> empty = [] {
        auto data = std::make_shared<SkeletonData>();
        data->name = "(none)";
        data->bones.push_back({"root"});
        return data;
    }();
    return empty;
}
}  // namespace

void SkeletonAnimation::setSkeletonData(std::shared_ptr<SkeletonData> data) {
    skeletonData = std::move(data);
    Build();
}

void SkeletonAnimation::Build() {
    // Recorded before the null return, so cleared data counts as built and Update does not rebuild
    // on every frame.
    built_ = skeletonData;
    skeleton_.reset();
    // Listeners added to the old state itself go with it and must be added again after a rebuild.
    state_.reset();
    if (!skeletonData) return;
    skeleton_ = std::make_unique<Skeleton>(skeletonData);
    state_ = std::make_unique<AnimationState>(skeletonData);
    if (!animationName.empty()) state_->SetAnimation(0, animationName, loop);
    // Gives the bones valid world affines before the first Update, so Draw and BoneWorldPosition
    // can be used at once.
    ApplyPose();
}

AnimationState& SkeletonAnimation::state() {
    // Without this, an animation set just after assigning skeletonData would go to the old state
    // and be lost in the next Update's rebuild.
    if (skeletonData != built_) Build();
    if (state_) return *state_;
    if (World* world = World::CurrentOrNull()) {
        world->Misuse("SkeletonAnimation on '" + name() +
                      "' has no skeletonData; set it before playing animations");
    }
    // Shared by every component without data. It holds no animations, so SetAnimation and
    // AddAnimation on it return null.
    static AnimationState empty(EmptyData());
    return empty;
}

TrackEntryHandle SkeletonAnimation::SetAnimation(int track, std::string_view animation,
                                                 bool loopIt) {
    return state().SetAnimation(track, animation, loopIt);
}

TrackEntryHandle SkeletonAnimation::AddAnimation(int track, std::string_view animation, bool loopIt,
                                                 float delay) {
    return state().AddAnimation(track, animation, loopIt, delay);
}

void SkeletonAnimation::ApplyPose() {
    if (!skeleton_ || !state_) return;
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
}

Vector2 SkeletonAnimation::BoneWorldPosition(std::string_view bone) const {
    const Affine2 toWorld = WorldAffine(*transform());
    const Bone* b = skeleton_ ? skeleton_->FindBone(bone) : nullptr;
    return toWorld.Apply(b != nullptr ? b->worldPosition() : Vector2{});
}

void SkeletonAnimation::Awake() {
    // Keeps a skeleton already built by setSkeletonData or state(), along with entries started on
    // it.
    if (skeletonData != built_ || !skeleton_) Build();
}

void SkeletonAnimation::Update() {
    if (skeletonData != built_) Build();
    if (!state_) return;
    // Listeners run inside this call, before the pose is applied, so an animation they start shows
    // in the same frame. The scales multiply: a delta of 0.02 with timeScale 0.5 advances the
    // state by 0.01 seconds.
    state_->Update(Time::deltaTime() * timeScale);
    ApplyPose();
}

void SkeletonAnimation::Draw(RenderContext& context) {
    if (!skeleton_) return;
    const Affine2 toPixels = context.worldToPixels() * WorldAffine(*transform());
    GeometryBatch& batch = context.batch();
    ShapeBuilder shapes(batch);
    const std::vector<Bone>& bones = skeleton_->bones();
    for (const Slot& slot : skeleton_->slots()) {
        const AttachmentData* a = slot.attachmentData();
        if (a == nullptr) continue;
        const Color tint = color * slot.color * a->color;
        if (!(tint.a > 0.0f)) continue;
        const Color32 c = tint.to32();
        const Affine2 boneToPixels = toPixels * bones[static_cast<std::size_t>(slot.bone)].world;
        // Centred on the origin so that the rotation turns the shape about its own centre: size
        // (2, 0.2) gives a corner at (-1, -0.1).
        const Rect box{-0.5f * a->size.x, -0.5f * a->size.y, a->size.x, a->size.y};
        switch (a->shape) {
            case AttachmentShape::Rect:
                shapes.SetTransform(boneToPixels * Affine2::TRS(a->position, a->rotation, {1, 1}));
                shapes.Rectangle(box, c);
                break;
            case AttachmentShape::RoundedRect:
                shapes.SetTransform(boneToPixels * Affine2::TRS(a->position, a->rotation, {1, 1}));
                shapes.RoundedRectangle(box, a->radius, c);
                break;
            case AttachmentShape::Circle:
                shapes.SetTransform(boneToPixels);
                shapes.Circle(a->position, a->radius, c);
                break;
            case AttachmentShape::Polygon: {
                // Must be read before the points are added. Triangle indices count from the
                // polygon's own first point, so with 8 vertices already in the batch, index 2
                // becomes 10.
                const int base = static_cast<int>(batch.vertices.size());
                for (const Vector2& p : a->points) {
                    batch.vertices.push_back({boneToPixels.Apply(p), c, {0.0f, 0.0f}});
                }
                for (int index : a->triangles) batch.indices.push_back(base + index);
                break;
            }
        }
    }
    if (!batch.empty()) context.Submit(batch);
}

void RegisterSkeletonTypes() {
    TUG_USE_TYPE(SkeletonAnimation);
    UseSkeletonFiles();
}

bool SkeletonAnimation::animating() const {
    // Data waiting to be built counts as animating, because the next Update still has work to do.
    return skeletonData != built_ || (state_ && timeScale > 0.0f && state_->moving());
}

}  // namespace tug
