/*
 * Swings a box and its rope about the rope's top end, with one angle as the shared state. Awake
 * measures the geometry, dragging turns finger travel into an angle and a speed, and Release hands
 * both to a tween that plays the damped swing. Pose is where the angle is stored and both parts
 * are placed.
 */
#include "mechanics/behaviours/hanging_toy.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/time/time.h"
#include "engine/tween/ease.h"
#include "engine/ui/canvas.h"

namespace tug {

TUG_COMPONENT(HangingToy, Component)

namespace {
constexpr float kRadiansToDegrees = 57.2957795f;
/// A release faster than this (radians per second) gets the swing sound.
constexpr float kSwingSoundSpeed = 1.5f;
/// The longest a swing may last, seconds.
constexpr float kLongestSwing = 6.0f;
}  // namespace

void HangingToy::Reflect(TypeBuilder<HangingToy>& t) {
    t.field("Rope", &HangingToy::Rope).field("SwingSound", &HangingToy::SwingSound);
}

// With a rope centred at y 100 and 200 tall, the pivot is at y 200; a box at y -20 then hangs at
// length 220. A box not below the pivot leaves ready_ false, which also keeps OnDrag from dividing
// by a zero length.
void HangingToy::Awake() {
    auto* box = dynamic_cast<RectTransform*>(transform());
    RectTransform* rope = Rope.get();
    if (box == nullptr || rope == nullptr) return;
    // The rope hangs from its top end, straight above the box.
    pivot_ = rope->anchoredPosition + Vector2{0.0f, rope->sizeDelta.y * 0.5f};
    boxLength_ = pivot_.y - box->anchoredPosition.y;
    ropeLength_ = rope->sizeDelta.y;
    ready_ = boxLength_ > 0.0f;
}

void HangingToy::OnDisable() {
    swing_.Kill();
    Pose(0.0f);
}

float HangingToy::PixelsPerUnit() const {
    const Canvas* canvas = GetComponentInParent<Canvas>();
    if (canvas != nullptr) canvas = canvas->rootCanvas();
    return canvas != nullptr ? std::max(canvas->scaleFactor(), 0.01f) : 1.0f;
}

void HangingToy::OnBeginDrag(PointerEventData& /*eventData*/) {
    swing_.Kill();
    dragSpeed_ = 0.0f;
    lastDragTime_ = Time::unscaledTime();
}

void HangingToy::OnDrag(PointerEventData& eventData) {
    if (!ready_) return;
    // Sideways finger travel along the arc the box hangs on.
    const float before = angle_;
    // Arc length over radius gives the angle: 44 pixels at scale 2 are 22 units, and on a length
    // of 220 they turn the box by 0.1 radians.
    const float next = std::clamp(angle_ + eventData.delta.x / PixelsPerUnit() / boxLength_,
                                  -kMaxAngle, kMaxAngle);
    Pose(next);
    const float now = Time::unscaledTime();
    const float dt = now - lastDragTime_;
    // Taken from the clamped angles, so pulling against the limit counts as no speed. Events at
    // the same instant keep the previous speed.
    if (dt > 0.0f) dragSpeed_ = (next - before) / dt;
    lastDragTime_ = now;
}

void HangingToy::OnEndDrag(PointerEventData& /*eventData*/) {
    Release(angle_, dragSpeed_);
}

void HangingToy::Release(float angle, float speed) {
    if (!ready_) return;
    swing_.Kill();
    if (std::fabs(speed) > kSwingSoundSpeed && SwingSound) {
        SoundManager::Get()->PlaySfxRewind(SwingSound);
    }
    // angle(t) = e^(-b t) (A cos(w t) + B sin(w t)) with angle(0) = angle, angle'(0) = speed.
    const float w = kFrequency;
    const float b = kDamping;
    const float a = angle;
    // The factor B of the formula: its slope at t = 0 is w B - b A, which must equal the release
    // speed.
    const float c = (speed + b * angle) / w;
    const float amplitude = std::sqrt(a * a + c * c);
    // Also keeps the logarithm below from turning negative or meeting zero.
    if (amplitude <= kRestAngle) {
        Pose(0.0f);
        return;
    }
    // The time the envelope takes to shrink to kRestAngle: let go at 0.3 radians without speed,
    // the amplitude is about 0.307 and the swing lasts about 5.1 s.
    const float seconds = std::min(std::log(amplitude / kRestAngle) / b, kLongestSwing);
    Ref<HangingToy> self(this);
    // Running from 0 to seconds in that same time with linear ease makes the tweened value the
    // elapsed time.
    swing_ = DOVirtual::Float(
                 0.0f, seconds, seconds,
                 [self, a, c, w, b](float t) {
                     if (HangingToy* toy = self.get()) {
                         toy->Pose(std::exp(-b * t) * (a * std::cos(w * t) + c * std::sin(w * t)));
                     }
                 })
                 .SetEase(Ease::Linear)
                 .SetLink(gameObject())
                 .OnComplete([self] {
                     // Removes the small angle left at the end, which can exceed kRestAngle when
                     // the swing was capped.
                     if (HangingToy* toy = self.get()) toy->Pose(0.0f);
                 });
}

void HangingToy::Pose(float angle) {
    angle_ = angle;
    auto* box = dynamic_cast<RectTransform*>(transform());
    if (!ready_ || box == nullptr) return;
    const Vector2 down{std::sin(angle), -std::cos(angle)};
    box->anchoredPosition = pivot_ + down * boxLength_;
    box->setLocalEulerAngles({0.0f, 0.0f, angle * kRadiansToDegrees});
    if (RectTransform* rope = Rope.get()) {
        // The rope is placed by its middle, hence half its length from the pivot, matching how
        // Awake found the top.
        rope->anchoredPosition = pivot_ + down * (ropeLength_ * 0.5f);
        rope->setLocalEulerAngles({0.0f, 0.0f, angle * kRadiansToDegrees});
    }
}

}  // namespace tug
