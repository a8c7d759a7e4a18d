#pragma once
// AnimalReaction: an animal that shows it notices. On the animal's object, with its head and
// eye found among its children by the names "Head" and "Eye":
// - it looks at what is offered: while Food is within LookRadius, the head tips toward it and
//   the eye moves to its side, and back to rest when the food goes away;
// - it chews: when Food touches Mouth (the animal's own collider when none is set) the head
//   bobs for ChewSeconds, with ChewSound.
// Every pose change is a short tween, so a still animal draws nothing new. Parts with a collider
// are never moved, so the animal's physics stays as the level made it.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics/collider2d.h"
#include "engine/tween/tween.h"

namespace tug {

class AnimalReaction : public Component {
  public:
    static void Reflect(TypeBuilder<AnimalReaction>& t);

    /// What the animal is offered.
    Ref<Transform> Food;
    /// Where the food is eaten; the animal's own collider when none.
    Ref<Collider2D> Mouth;
    /// Played when chewing starts (none: silent, e.g. when the level plays its own).
    std::shared_ptr<AudioClip> ChewSound;
    /// The animal faces to the left (its head tips the other way to look up).
    bool FacesLeft = true;
    /// Distance at which the animal notices the food, world units.
    float LookRadius = 3.5f;
    /// How long one bout of chewing lasts, seconds.
    float ChewSeconds = 2.4f;

    /// The widest the head tips, degrees.
    static constexpr float kMaxTilt = 14.0f;
    /// How far the eye moves toward the food, world units.
    static constexpr float kEyeShift = 0.025f;
    /// One bite: down and up, seconds.
    static constexpr float kBiteSeconds = 0.24f;

    /// The head's tilt the animal is turning to, degrees from rest.
    float lookTilt() const { return lookTilt_; }
    /// True while a bout of chewing plays.
    bool chewing() const { return chew_.IsActive(); }

  protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    /// The tilt (degrees) and eye offset the animal should have now.
    bool WantedLook(float& tilt, Vector2& eye) const;
    void LookTo(float tilt, Vector2 eye);
    void StartChewing();
    bool FoodAtMouth() const;

    Ref<Transform> head_;
    Ref<Transform> eye_;
    Vector3 headRestEuler_{};
    Vector3 headRestScale_{1, 1, 1};
    Vector3 eyeRest_{};
    bool headMoves_ = false;
    bool eyeMoves_ = false;
    float lookTilt_ = 0.0f;
    bool looking_ = false;
    bool atMouth_ = false;
    Tween look_;
    Tween eyeLook_;
    Tween chew_;
};

}  // namespace tug
