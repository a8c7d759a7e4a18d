/*
 * Builds the whole show in Start as one tween sequence, after which Update and OnDisable can only
 * cut it short. Delay, Repeats, StrokeSeconds and the path length are read at that moment, so they
 * must be set before Start. Playing out, a press and being disabled all finish through End.
 */
#include "mechanics/behaviours/finger_hint.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/tween/shortcuts.h"

namespace tug {

TUG_COMPONENT(FingerHint, Component)

void FingerHint::Reflect(TypeBuilder<FingerHint>& t) {
    t.field("Path", &FingerHint::Path)
        .field("Delay", &FingerHint::Delay)
        .field("Repeats", &FingerHint::Repeats)
        .field("StrokeSeconds", &FingerHint::StrokeSeconds);
}

void FingerHint::Start() {
    if (transform()->childCount() == 0 || Path.size() < 2) {
        Log::Warning("FingerHint on '" + name() + "' needs a finger child and two path points");
        return;
    }
    finger_ = transform()->GetChild(0);
    for (SpriteRenderer* sprite :
         finger_->gameObject()->GetComponentsInChildren<SpriteRenderer>(true)) {
        // Sprites and their own alphas are stored at matching indexes, and must be read before
        // SetAlpha below overwrites the colours.
        sprites_.emplace_back(sprite);
        restAlpha_.push_back(sprite->color.a);
    }
    SetAlpha(0.0f);
    finger_->gameObject()->SetActive(false);

    // The callbacks look the hint up again through a Ref each time, so they do nothing once it is
    // gone.
    Ref<FingerHint> self(this);
    auto with = [self](void (*act)(FingerHint&)) {
        return [self, act] {
            if (FingerHint* hint = self.get()) act(*hint);
        };
    };
    const auto fade = [self](float from, float to) {
        return DOVirtual::Float(from, to, kFadeSeconds, [self](float a) {
            if (FingerHint* hint = self.get()) hint->SetAlpha(a);
        });
    };
    // Each segment gets equal time whatever its length: four points in 0.9 s take 0.3 s a segment.
    // The check for two points keeps the divisor above zero.
    const float step = StrokeSeconds / static_cast<float>(Path.size() - 1);
    Sequence show = DOTween::Sequence();
    show.AppendInterval(Delay);
    // Repeats below 1 still shows the move once. With the default settings the sequence lasts 1 +
    // 3 * (0.15 + 0.9 + 0.15 + 0.5) = 6.1 s.
    for (int round = 0; round < std::max(Repeats, 1); ++round) {
        show.AppendCallback(with([](FingerHint& hint) {
            Transform* f = hint.finger_.get();
            if (f == nullptr) return;
            f->setLocalPosition({hint.Path[0].x, hint.Path[0].y, 0.0f});
            f->gameObject()->SetActive(true);
            hint.showing_ = true;
        }));
        show.Append(fade(0.0f, 1.0f));
        for (std::size_t i = 1; i < Path.size(); ++i) {
            show.Append(DOLocalMove(finger_.get(), {Path[i].x, Path[i].y, 0.0f}, step)
                            .SetEase(Ease::InOutSine));
        }
        show.Append(fade(1.0f, 0.0f));
        show.AppendCallback(with([](FingerHint& hint) {
            if (Transform* f = hint.finger_.get()) f->gameObject()->SetActive(false);
            // Cleared for the pause between rounds, so a press then does not end the show.
            hint.showing_ = false;
        }));
        show.AppendInterval(kPauseSeconds);
    }
    show.SetLink(gameObject()).OnComplete(with([](FingerHint& hint) { hint.End(); }));
    show_ = show;
}

void FingerHint::Update() {
    if (showing_ && Input::GetMouseButtonDown(0)) End();
}

void FingerHint::OnDisable() {
    End();
}

void FingerHint::End() {
    show_.Kill();
    showing_ = false;
    if (Transform* f = finger_.get()) f->gameObject()->SetActive(false);
}

void FingerHint::SetAlpha(float alpha) {
    for (std::size_t i = 0; i < sprites_.size(); ++i) {
        // Scaling the sprite's own alpha keeps translucent sprites in proportion: 0.8 at half fade
        // becomes 0.4.
        if (SpriteRenderer* sprite = sprites_[i].get()) sprite->color.a = restAlpha_[i] * alpha;
    }
}

}  // namespace tug
