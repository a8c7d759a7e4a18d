/*
 * Each frame works out where the animal should look and whether the food touches its mouth, and
 * starts tweens only when one of these answers changes. Start finds the parts and records their
 * rest poses, and later poses are measured from those, so repeated turns do not add up. Looking
 * rotates the head and chewing scales it, so both can run at once.
 */
#include "mechanics/behaviours/animal_reaction.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics2d_system.h"
#include "engine/tween/shortcuts.h"

namespace tug {

TUG_COMPONENT(AnimalReaction, Component)

namespace {
constexpr float kRadiansToDegrees = 57.2957795f;
/// A look that changes by less than this is not worth a turn, degrees.
constexpr float kLookStep = 2.0f;
constexpr float kTurnSeconds = 0.2f;

/// The first descendant of `root` named `name`, or null.
Transform* FindPart(Transform* root, const char* name) {
    // Depth first: a child's whole subtree is searched before its next sibling, and the root
    // itself is not tested.
    for (int i = 0; i < root->childCount(); ++i) {
        Transform* child = root->GetChild(i);
        if (child->gameObject()->name() == name) return child;
        if (Transform* found = FindPart(child, name)) return found;
    }
    return nullptr;
}

/// A part moves only when moving it cannot move a collider.
bool Movable(Transform* part) {
    // Children count too, because a moving part carries them along.
    return part != nullptr && part->GetComponentInChildren<Collider2D>(true) == nullptr;
}
}  // namespace

void AnimalReaction::Reflect(TypeBuilder<AnimalReaction>& t) {
    t.field("Food", &AnimalReaction::Food)
        .field("Mouth", &AnimalReaction::Mouth)
        .field("ChewSound", &AnimalReaction::ChewSound)
        .field("FacesLeft", &AnimalReaction::FacesLeft)
        .field("LookRadius", &AnimalReaction::LookRadius)
        .field("ChewSeconds", &AnimalReaction::ChewSeconds);
}

void AnimalReaction::Start() {
    head_ = FindPart(transform(), "Head");
    eye_ = FindPart(transform(), "Eye");
    headMoves_ = Movable(head_.get());
    eyeMoves_ = Movable(eye_.get());
    if (Transform* head = head_.get()) {
        headRestEuler_ = head->localEulerAngles();
        headRestScale_ = head->localScale();
    }
    if (Transform* eye = eye_.get()) eyeRest_ = eye->localPosition();
    if (!Mouth) Mouth = GetComponent<Collider2D>();
}

// Ending the chew also runs its OnKill callback, which restores the head's scale.
void AnimalReaction::OnDisable() {
    look_.Kill();
    eyeLook_.Kill();
    chew_.Kill();
}

bool AnimalReaction::WantedLook(float& tilt, Vector2& eye) const {
    const Transform* food = Food.get();
    const Transform* head = head_.get();
    if (food == nullptr || head == nullptr || !food->gameObject()->activeInHierarchy()) {
        return false;
    }
    const Vector2 d = food->position().xy() - head->position().xy();
    const float distance = d.magnitude();
    // Food practically on the head gives no direction, and the eye offset below divides by this
    // distance.
    if (distance > LookRadius || distance < 1e-4f) return false;
    // Elevation of the food above the way the animal faces; looking up tips a left-facing head
    // clockwise.
    const float ahead = FacesLeft ? -d.x : d.x;
    // The floor of 0.05 keeps food above or behind the head from turning the angle past vertical.
    // For a left-facing animal, an offset of (-2, 0.3) gives about 8.5 degrees and a tilt of -8.5;
    // an offset of (1, 1), behind it, gives about 87, clamped to 14, and a tilt of -14.
    const float elevation = std::atan2(d.y, std::max(ahead, 0.05f)) * kRadiansToDegrees;
    const float lift = std::clamp(elevation, -kMaxTilt, kMaxTilt);
    tilt = FacesLeft ? -lift : lift;
    eye = d * (kEyeShift / distance);
    return true;
}

void AnimalReaction::Update() {
    float tilt = 0.0f;
    Vector2 eye{};
    const bool sees = WantedLook(tilt, eye);
    // The tilt is compared with the last target, not with the last frame, so slow drift still adds
    // up to a turn: from a target of 5 degrees, 6.9 is ignored and 7.1 starts one.
    if (sees != looking_ || (sees && std::fabs(tilt - lookTilt_) > kLookStep)) {
        looking_ = sees;
        LookTo(sees ? tilt : 0.0f, sees ? eye : Vector2{});
    }
    const bool atMouth = FoodAtMouth();
    // Only the first frame of contact starts a bout; the food must leave the mouth before it can
    // start another.
    if (atMouth && !atMouth_) StartChewing();
    atMouth_ = atMouth;
}

void AnimalReaction::LookTo(float tilt, Vector2 eye) {
    lookTilt_ = tilt;
    if (Transform* head = head_.get(); head != nullptr && headMoves_) {
        look_.Kill();
        Vector3 to = headRestEuler_;
        to.z += tilt;
        look_ = DOLocalRotate(head, to, kTurnSeconds).SetLink(gameObject());
    }
    if (Transform* eyePart = eye_.get(); eyePart != nullptr && eyeMoves_) {
        eyeLook_.Kill();
        eyeLook_ = DOLocalMove(eyePart, eyeRest_ + Vector3{eye.x, eye.y, 0.0f}, kTurnSeconds)
                       .SetLink(gameObject());
    }
}

bool AnimalReaction::FoodAtMouth() const {
    const Transform* food = Food.get();
    const Collider2D* mouth = Mouth.get();
    if (food == nullptr || mouth == nullptr || !food->gameObject()->activeInHierarchy()) {
        return false;
    }
    const Physics2DSystem* physics = Physics2DSystem::Current();
    if (physics == nullptr) return false;
    // Only colliders on the food's own object are tested, and one touching is enough.
    for (const Collider2D* piece : food->gameObject()->GetComponents<Collider2D>()) {
        if (physics->AreTouching(mouth, piece)) return true;
    }
    return false;
}

void AnimalReaction::StartChewing() {
    if (ChewSound) SoundManager::Get()->PlaySfxRewind(ChewSound);
    Transform* head = head_.get();
    // The sound has already played by now, so an animal whose head cannot move is still heard, and
    // new contact during a bout replays the sound without restarting the bob.
    if (head == nullptr || !headMoves_ || chew_.IsActive()) return;
    // 2.4 s at 0.24 s a bite makes 10 bites; a very short ChewSeconds such as 0.1 rounds to 0 and
    // is raised to 1.
    const int bites = std::max(1, static_cast<int>(std::lround(ChewSeconds / kBiteSeconds)));
    Vector3 bitten = headRestScale_;
    bitten.y *= 0.88f;
    Ref<Transform> part(head);
    const Vector3 rest = headRestScale_;
    // Each bite is two loops of half a bite, down and back up, so 10 bites take 20 loops and the
    // even count ends at the rest scale.
    chew_ = DOScale(head, bitten, kBiteSeconds * 0.5f)
                .SetLoops(bites * 2, LoopType::Yoyo)
                .SetLink(gameObject())
                .OnKill([part, rest] {
                    // A bout cut short midway would otherwise leave the head squashed.
                    if (Transform* h = part.get()) h->setLocalScale(rest);
                });
}

}  // namespace tug
