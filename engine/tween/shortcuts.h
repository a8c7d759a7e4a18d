#pragma once
// Tween shortcuts for transforms. Each tween targets and is linked to the transform's object, so
// it dies with it and DOTween::Kill(transform) finds it.
#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace tug {

/// World position to `to` over `duration` seconds.
Tween DOMove(Transform* t, Vector3 to, float duration);
Tween DOMoveX(Transform* t, float to, float duration);
Tween DOMoveY(Transform* t, float to, float duration);
Tween DOLocalMove(Transform* t, Vector3 to, float duration);
Tween DOLocalMoveY(Transform* t, float to, float duration);
Tween DOScale(Transform* t, Vector3 to, float duration);
Tween DOScale(Transform* t, float to, float duration);
/// Local rotation to the Euler angles `to` (degrees).
Tween DOLocalRotate(Transform* t, Vector3 to, float duration);
Tween DORotate(Transform* t, Vector3 to, float duration);
/// Anchored position of a layout rectangle.
Tween DOAnchorPos(RectTransform* t, Vector2 to, float duration);

}  // namespace tug
