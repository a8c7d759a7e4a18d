/*
 * Builds tweens that animate a transform's position, scale, rotation or anchor. Each shortcut
 * supplies a getter and a setter for one property, and Make wraps them in closures, creates the
 * tween through DOTween::To and ties it to the object. Single-axis shortcuts read the whole vector
 * again on every write and replace one component, so tweens on different axes can run together.
 */
#include "engine/tween/shortcuts.h"

#include "engine/core/game_object.h"

namespace tug {
namespace {
// Getter and setter read through a Ref, so a tween that outlives its transform does nothing.
template <class T, class Get, class Set>
Tween Make(Transform* t, Get get, Set set, T to, float duration) {
    Ref<Transform> ref(t);
    // Once the transform is gone the getter yields a default T; that value does no harm because
    // the setter then writes nothing.
    Tween tween = DOTween::To([ref, get]() { return ref ? get(*ref.get()) : T{}; },
                              [ref, set](T v) {
                                  if (ref) set(*ref.get(), v);
                              },
                              to, duration);
    // A null transform still gives a tween, but one without target or link, so Kill by target
    // cannot find it.
    if (t != nullptr) tween.SetTarget(t).SetLink(t->gameObject());
    return tween;
}
}  // namespace

// Writes all three components, so it competes with a DOMoveX or DOMoveY on the same transform; the
// last write in a frame wins.
Tween DOMove(Transform* t, Vector3 to, float duration) {
    return Make<Vector3>(
        t, [](Transform& x) { return x.position(); },
        [](Transform& x, Vector3 v) { x.setPosition(v); }, to, duration);
}

Tween DOMoveX(Transform* t, float to, float duration) {
    return Make<float>(
        t, [](Transform& x) { return x.position().x; },
        [](Transform& x, float v) {
            // Read at write time, not at creation: from (1, 2, 3) a value of 5 gives (5, 2, 3),
            // and changes others made to y and z survive.
            Vector3 p = x.position();
            x.setPosition({v, p.y, p.z});
        },
        to, duration);
}

Tween DOMoveY(Transform* t, float to, float duration) {
    return Make<float>(
        t, [](Transform& x) { return x.position().y; },
        [](Transform& x, float v) {
            Vector3 p = x.position();
            x.setPosition({p.x, v, p.z});
        },
        to, duration);
}

Tween DOLocalMove(Transform* t, Vector3 to, float duration) {
    return Make<Vector3>(
        t, [](Transform& x) { return x.localPosition(); },
        [](Transform& x, Vector3 v) { x.setLocalPosition(v); }, to, duration);
}

Tween DOLocalMoveY(Transform* t, float to, float duration) {
    return Make<float>(
        t, [](Transform& x) { return x.localPosition().y; },
        [](Transform& x, float v) {
            // The same read-and-replace in local space, leaving x and z to others.
            Vector3 p = x.localPosition();
            x.setLocalPosition({p.x, v, p.z});
        },
        to, duration);
}

Tween DOScale(Transform* t, Vector3 to, float duration) {
    return Make<Vector3>(
        t, [](Transform& x) { return x.localScale(); },
        [](Transform& x, Vector3 v) { x.setLocalScale(v); }, to, duration);
}

// Every axis ends at the same value but starts from its own, so an uneven scale evens out on the
// way.
Tween DOScale(Transform* t, float to, float duration) {
    return DOScale(t, Vector3{to, to, to}, duration);
}

// The angles become a quaternion at once and the shortest arc is taken: from 0, a target of 270
// about one axis turns 90 the other way, and 360 gives no visible turn.
Tween DOLocalRotate(Transform* t, Vector3 to, float duration) {
    return Make<Quaternion>(
        t, [](Transform& x) { return x.localRotation(); },
        [](Transform& x, Quaternion q) { x.setLocalRotation(q); }, Quaternion::Euler(to), duration);
}

Tween DORotate(Transform* t, Vector3 to, float duration) {
    return Make<Quaternion>(
        t, [](Transform& x) { return x.rotation(); },
        [](Transform& x, Quaternion q) { x.setRotation(q); }, Quaternion::Euler(to), duration);
}

// The downcasts hold because the pointer came in as a RectTransform; Make only stores it as its
// base type.
Tween DOAnchorPos(RectTransform* t, Vector2 to, float duration) {
    return Make<Vector2>(
        t, [](Transform& x) { return static_cast<RectTransform&>(x).anchoredPosition; },
        [](Transform& x, Vector2 v) { static_cast<RectTransform&>(x).anchoredPosition = v; }, to,
        duration);
}

}  // namespace tug
