/*
 * Turns a hard enough collision into a brief deformation of the sprite. OnCollisionEnter2D filters
 * by speed and picks a point and normal, StartSquash records the sprite's rest state and starts a
 * tween, and each tween step passes a fading depth to Apply. Restore gives the recorded state back
 * when the tween completes or the component is disabled. While squashing_ is set the record is not
 * retaken, so a second hit never mistakes a deformed size for rest.
 */
#include "mechanics/behaviours/impact_feedback.h"

#include <algorithm>
#include <cmath>

#include "audio/play_sound.h"
#include "effects/pooling/effect.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d.h"

namespace tug {

TUG_COMPONENT(ImpactFeedback, Component)

void ImpactFeedback::Reflect(TypeBuilder<ImpactFeedback>& t) {
    t.field("MinImpactSpeed", &ImpactFeedback::MinImpactSpeed)
        .field("Particles", &ImpactFeedback::Particles)
        .field("Squash", &ImpactFeedback::Squash);
}

void ImpactFeedback::OnCollisionEnter2D(const Collision2D& collision) {
    const float speed = PlaySoundWhenCollide::ImpactSpeed(collision);
    if (speed < MinImpactSpeed) return;
    // A collision that reports no contacts still gets feedback, at the object's own position and
    // with world up as the normal.
    const bool hasPoint = collision.contactCount > 0;
    const Vector2 point = hasPoint ? collision.contacts[0].point
                                   : Vector2{transform()->position().x, transform()->position().y};
    if (Particles) {
        // Only where the effect service is: a bare test scene gets no stand-in made for it.
        if (auto* effects = FindObjectOfType<EffectManager>()) effects->SpawnImpactEffect(point);
    }
    if (Squash) StartSquash(speed, hasPoint ? collision.contacts[0].normal : Vector2{0, 1});
}

void ImpactFeedback::StartSquash(float speed, Vector2 worldNormal) {
    SpriteRenderer* sprite = squashing_ ? sprite_.get() : GetComponent<SpriteRenderer>();
    if (sprite == nullptr) return;
    if (!squashing_) {
        sprite_ = sprite;
        restSize_ = sprite->drawnSize();
        restField_ = sprite->size;
        restMode_ = sprite->drawMode;
        // The normal in the object's own axes picks the side that was hit.
        const Vector3 right = transform()->right();
        // Only the axis matters, not the side, hence the absolute values. For an object turned 90
        // degrees and hit along world (0, 1), right is (0, 1), so alongX is 1, alongUp is 0 and
        // local x is squashed.
        const float alongX = std::fabs(worldNormal.x * right.x + worldNormal.y * right.y);
        const Vector3 up = transform()->up();
        const float alongUp = std::fabs(worldNormal.x * up.x + worldNormal.y * up.y);
        alongY_ = alongUp >= alongX;
    }
    // Speed 4 gives 0.2 * 0.5 = 0.1; speed 1 would give a ratio of 0.125, raised to 0.3, so the
    // peak is 0.06 and stays visible.
    peak_ = kMaxSquash * std::clamp(speed / kFullSquashSpeed, 0.3f, 1.0f);
    squashing_ = true;
    tween_.Kill();
    Ref<ImpactFeedback> self(this);
    // A quick squash that springs back past rest once and settles: a damped cosine over the
    // time, ending at exactly rest.
    tween_ = DOVirtual::Float(0.0f, 1.0f, kSquashSeconds,
                              [self](float t) {
                                  if (ImpactFeedback* me = self.get()) {
                                      // Negative depth stretches the hit axis: at t = 1/3 a peak
                                      // of 0.2 gives about -0.035.
                                      me->Apply(me->peak_ * std::exp(-4.0f * t) *
                                                std::cos(3.0f * 3.14159265f * t) * (1.0f - t));
                                  }
                              })
                 .SetLink(gameObject())
                 .OnComplete([self] {
                     if (ImpactFeedback* me = self.get()) me->Restore();
                 });
    Apply(peak_);
}

void ImpactFeedback::Apply(float depth) {
    SpriteRenderer* sprite = sprite_.get();
    if (sprite == nullptr) return;
    depth_ = depth;
    // Squashed one way, stretched the other, keeping the area about the same.
    const float squash = 1.0f - depth;
    // A depth of 0.2 gives 0.8 and 1.25, whose product is 1.
    const float stretch = 1.0f / std::max(squash, 0.1f);
    sprite->drawMode = restMode_ == SpriteDrawMode::Simple ? SpriteDrawMode::Sliced : restMode_;
    sprite->size = alongY_ ? Vector2{restSize_.x * stretch, restSize_.y * squash}
                           : Vector2{restSize_.x * squash, restSize_.y * stretch};
}

void ImpactFeedback::Restore() {
    // OnDisable also comes here with no squash playing, when restField_ may be out of date.
    if (!squashing_) return;
    squashing_ = false;
    depth_ = 0.0f;
    if (SpriteRenderer* sprite = sprite_.get()) {
        sprite->drawMode = restMode_;
        sprite->size = restField_;
    }
}

void ImpactFeedback::OnDisable() {
    // Killed first, so no later step can deform the restored sprite.
    tween_.Kill();
    Restore();
}

}  // namespace tug
