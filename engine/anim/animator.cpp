/*
 * Plays clips by writing sampled track values onto transforms and UI components. Play picks a clip
 * from the controller, Bind resolves its track paths to targets, and Apply writes the pose for the
 * current time; after that Update picks the clock and Advance moves the time and applies again.
 * The bindings point into the tracks of the clip being played, so the two must change together.
 * The file also reads controllers from data and registers the enum names that data uses.
 */
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace tug {

namespace {

// Easing curves are written by name in data ("fadeInTweenType": "OutQuad").
bool RegisterEaseNames() {
    // This runs both during static initialisation and from RegisterAnimTypes; the check keeps the
    // second run from registering the names again. The loop below depends on the Ease values being
    // contiguous from 0 up to InOutBounce.
    if (!EnumNames<Ease>::Table().empty()) return true;
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const auto ease = static_cast<Ease>(i);
        EnumNames<Ease>::Register({{Easing::Name(ease), ease}});
    }
    return true;
}

[[maybe_unused]] const bool kNames = [] {
    RegisterEaseNames();
    EnumNames<AnimatorUpdateMode>::Register({{"Normal", AnimatorUpdateMode::Normal},
                                             {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
    return true;
}();

}  // namespace

const AnimationClip* AnimatorController::FindClip(std::string_view name) const {
    for (const auto& clip : animationClips) {
        if (clip && clip->name == name) return clip.get();
    }
    return nullptr;
}

// Compares pointers, not names, so a clip with the same name from another source does not count.
bool AnimatorController::HasClip(const AnimationClip* clip) const {
    if (clip == nullptr) return false;
    for (const auto& held : animationClips) {
        if (held.get() == clip) return true;
    }
    return false;
}

// Reads the clip list and enforces one state per name. A missing "clips" key leaves the controller
// empty.
void FieldCodec<AnimatorController>::Read(const nlohmann::json& j, AnimatorController& out,
                                          LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("wrong type: expected {\"clips\": [...]}" + detail::Got(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "clips") {
            LoadContext::Scope s(ctx, it.key());
            ctx.Fail("unknown key '" + it.key() + "' in an animator controller; expected clips");
        }
    }
    out.animationClips.clear();
    if (!j.contains("clips")) return;
    LoadContext::Scope s(ctx, "clips");
    FieldCodec<std::vector<std::shared_ptr<AnimationClip>>>::Read(j["clips"], out.animationClips,
                                                                  ctx);
    for (std::size_t i = 0; i < out.animationClips.size(); ++i) {
        LoadContext::Scope c(ctx, i);
        if (!out.animationClips[i]) ctx.Fail("a controller clip cannot be null");
        // Compares with the earlier entries only, which covers each pair once. Those entries have
        // already passed the null check, so reading their names is valid.
        for (std::size_t k = 0; k < i; ++k) {
            if (out.animationClips[k]->name == out.animationClips[i]->name) {
                ctx.Fail("two clips are named '" + out.animationClips[i]->name +
                         "': state names must differ");
            }
        }
    }
}

TUG_COMPONENT(Animator, Component)

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::runtimeAnimatorController)
        .field("updateMode", &Animator::updateMode)
        .field("speed", &Animator::speed)
        .method("Play", &Animator::Play);
}

bool Animator::HasState(std::string_view stateName) const {
    return runtimeAnimatorController.FindClip(stateName) != nullptr;
}

float Animator::ClipLength(const AnimationClip* clip) const {
    return runtimeAnimatorController.HasClip(clip) ? clip->length : 0.0f;
}

// Restarts the named state from time 0. An unknown name returns before any member changes, so
// whatever was playing carries on.
void Animator::Play(const std::string& stateName) {
    std::shared_ptr<AnimationClip> found;
    for (const auto& clip : runtimeAnimatorController.animationClips) {
        if (clip && clip->name == stateName) {
            found = clip;
            break;
        }
    }
    if (!found) {
        const std::string text = "Animator on '" + name() + "' has no state '" + stateName +
                                 "'; add its clip to the controller.";
        if (World* world = World::CurrentOrNull()) {
            world->Misuse(text);
        } else {
            Log::Warning(text);
        }
        return;
    }
    // Shared ownership keeps the clip alive even if the controller's list changes during playback.
    // The old bindings still refer to the previous clip, so Bind has to run before Apply.
    clip_ = std::move(found);
    stateName_ = stateName;
    time_ = 0.0f;
    playing_ = true;
    Bind();
    // The first pose shows at once, so nothing is drawn in its old pose for a frame.
    Apply();
}

// Resolves each track's target once per Play, so objects added or renamed later are not picked up
// until the next Play. A track whose path finds nothing is skipped and the others still animate.
void Animator::Bind() {
    bindings_.clear();
    if (!clip_) return;
    for (const auto& track : clip_->tracks) {
        Transform* target = track.path.empty() ? transform() : transform()->Find(track.path);
        if (target == nullptr) {
            if (World* world = World::CurrentOrNull()) {
                world->Misuse("Animator on '" + name() + "': clip '" + clip_->name +
                              "' animates '" + track.path + "', which is not below it.");
            }
            continue;
        }
        bindings_.push_back({&track, target});
    }
}

void Animator::Update() {
    if (!playing_) return;
    const float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                                    : Time::deltaTime();
    Advance(dt);
}

// Moves the time by seconds times speed, then wraps or clamps it and applies the pose. It does
// nothing once a non-looping clip has ended.
void Animator::Advance(float seconds) {
    if (!clip_ || !playing_) return;
    time_ += seconds * speed;
    if (clip_->loop && clip_->length > 0.0f) {
        // With a length of 2, time 2.2 wraps to 0.2. For a negative speed fmod keeps the sign, so
        // -0.2 stays -0.2 and the next line lifts it to 1.8.
        time_ = std::fmod(time_, clip_->length);
        if (time_ < 0.0f) time_ += clip_->length;
    } else if (time_ >= clip_->length) {
        // The last pose is still written by the Apply below, although playback has stopped. A
        // looping clip of length 0 also ends here, since there is nothing to wrap by.
        time_ = clip_->length;
        playing_ = false;
    } else if (time_ < 0.0f) {
        // Reached when a non-looping clip runs backwards: it holds the first pose and still counts
        // as playing.
        time_ = 0.0f;
    }
    Apply();
}

void Animator::Apply() {
    for (const Binding& b : bindings_) {
        Transform* target = b.target.get();
        // The target may have been destroyed since Bind; its track is then skipped.
        if (target == nullptr) continue;
        const Vector3 v = b.track->Evaluate(time_);
        switch (b.track->property) {
            case AnimatedProperty::LocalPosition:
                target->setLocalPosition(v);
                break;
            case AnimatedProperty::LocalScale:
                target->setLocalScale(v);
                break;
            case AnimatedProperty::AnchoredPosition:
                if (auto* rect = dynamic_cast<RectTransform*>(target)) {
                    rect->anchoredPosition = {v.x, v.y};
                } else {
                    // A plain transform has no anchored position, so x and y go to the local
                    // position and the object keeps its own z.
                    target->setLocalPosition({v.x, v.y, target->localPosition().z});
                }
                break;
            case AnimatedProperty::RotationZ: {
                // Only z is animated; the other two angles are read back and written unchanged.
                const Vector3 e = target->localEulerAngles();
                target->setLocalEulerAngles({e.x, e.y, v.x});
                break;
            }
            case AnimatedProperty::Alpha: {
                GameObject* object = target->gameObject();
                // A CanvasGroup takes precedence over a Graphic on the same object. With neither,
                // the track has no effect.
                if (auto* group = object->GetComponent<CanvasGroup>()) {
                    group->alpha = v.x;
                } else if (auto* graphic = object->GetComponent<Graphic>()) {
                    graphic->color.a = v.x;
                }
                break;
            }
        }
    }
}

void RegisterAnimTypes() {
    TUG_USE_TYPE(Animator);
    RegisterEaseNames();
    UseAnimationClipFiles();
}

}  // namespace tug
