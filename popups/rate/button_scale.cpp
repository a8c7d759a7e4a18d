/*
 * The press, release, enter and exit handlers choose a target scale, and ScaleTo replaces the
 * running tween with one that starts from the current scale. _isDown is set by a press and cleared
 * by a release, so a pointer merely hovering leaves the scale alone.
 */
#include "popups/rate/button_scale.h"

#include <cmath>

namespace tug::Vesk::Rate {

TUG_COMPONENT(ButtonScale, Component)

void ButtonScale::Reflect(TypeBuilder<ButtonScale>& t) {
    t.field("_tfTarget", &ButtonScale::_tfTarget)
        .field("_scaleValue", &ButtonScale::_scaleValue)
        .field("_scaleSpeed", &ButtonScale::_scaleSpeed)
        .field("_playSound", &ButtonScale::_playSound);
}

void ButtonScale::Awake() {
    if (!_tfTarget) _tfTarget = transform();
    const float x = _scaleValue.x;
    _tfTarget->setLocalScale({x, x, x});
}

void ButtonScale::OnDestroy() {
    _tween.Kill();
}

void ButtonScale::OnPointerDown(PointerEventData& /*eventData*/) {
    _isDown = true;
    ScaleTo(_scaleValue.y);
}

void ButtonScale::OnPointerUp(PointerEventData& /*eventData*/) {
    _isDown = false;
    ScaleTo(_scaleValue.x);
}

void ButtonScale::OnPointerEnter(PointerEventData& /*eventData*/) {
    if (_isDown) ScaleTo(_scaleValue.y);
}

void ButtonScale::OnPointerExit(PointerEventData& /*eventData*/) {
    if (_isDown) ScaleTo(_scaleValue.x);
}

void ButtonScale::OnPointerClick(PointerEventData& /*eventData*/) {}

void ButtonScale::ScaleTo(float target) {
    _tween.Kill();
    Ref<Transform> t = _tfTarget;
    // A speed of zero would divide by zero below; the scale then simply stays where it is.
    if (!t || _scaleSpeed <= 0.0f) return;
    // Time follows the distance left: from 1.05 back to 1.0 at speed 1 takes 0.05 s, so an
    // interrupted press returns sooner.
    const float duration = std::fabs(target - t->localScale().x) / _scaleSpeed;
    _tween = DOTween::To([t] { return t ? t->localScale().x : 0.0f; },
                         [t](float s) {
                             if (t) t->setLocalScale({s, s, s});
                         },
                         target, duration)
                 .SetUpdate(true)
                 .SetLink(gameObject());
}

}  // namespace tug::Vesk::Rate
