#pragma once
// ImpactFeedback: what a hit looks like. When its object's collider first touches another at
// MinImpactSpeed or faster (the same measure as the collision sound), it puffs the pooled impact
// effect at the contact point and squashes its sprite along the contact normal, then lets it
// spring back within SquashSeconds.
//
// The squash is drawing only: it changes the SpriteRenderer's drawn size for a moment and never
// the transform or the collider, so the physics (and every recorded solution) is untouched.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"

namespace tug {

class ImpactFeedback : public Component {
  public:
    static void Reflect(TypeBuilder<ImpactFeedback>& t);

    /// Slowest approach along the contact normal, m/s, that counts as a hit.
    float MinImpactSpeed = 1.0f;
    /// Puff the impact effect at the contact point.
    bool Particles = true;
    /// Squash the sprite on a hit.
    bool Squash = true;
    /// How long a squash takes to spring back, seconds.
    static constexpr float kSquashSeconds = 0.3f;
    /// The deepest squash (a fifth of the sprite's height), reached at kFullSquashSpeed.
    static constexpr float kMaxSquash = 0.2f;
    static constexpr float kFullSquashSpeed = 8.0f;

    void OnCollisionEnter2D(const Collision2D& collision) override;

    /// True while a squash is playing.
    bool squashing() const { return squashing_; }
    /// How deep the squash is now: 0 at rest, up to kMaxSquash.
    float squashDepth() const { return depth_; }

  protected:
    void OnDisable() override;

  private:
    void StartSquash(float speed, Vector2 worldNormal);
    /// Draws the sprite squashed by `depth` along the chosen axis.
    void Apply(float depth);
    /// Puts the sprite back exactly as it was.
    void Restore();

    Ref<SpriteRenderer> sprite_;
    /// The size drawn at rest, and the renderer's own size field to give back.
    Vector2 restSize_{};
    Vector2 restField_{};
    SpriteDrawMode restMode_ = SpriteDrawMode::Simple;
    /// Squash along the object's local y axis (else x).
    bool alongY_ = true;
    float peak_ = 0.0f;
    float depth_ = 0.0f;
    bool squashing_ = false;
    Tween tween_;
};

}  // namespace tug
