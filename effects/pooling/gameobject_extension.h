#pragma once
// GameobjectExtension: small operations on scene objects.
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace tug::GameobjectExtension {

/// Destroys every direct child of `gameObject` (at the end of the frame).
void DestroyAllChild(GameObject* gameObject);
/// Every direct child goes back to its pool when it has a PoolElement, else is destroyed. The
/// children are listed before the first one moves.
void DespawnAllChild(GameObject* gameObject);

/// Puts the component's object under `parent`, keeping its previous local position, scale and
/// rotation. Returns the component.
template <class T>
T* SetParent(T* component, Transform* parent) {
    Transform* t = component->transform();
    const Vector3 position = t->localPosition();
    const Vector3 scale = t->localScale();
    const Quaternion rotation = t->localRotation();
    t->SetParent(parent);
    t->setLocalPosition(position);
    t->setLocalScale(scale);
    t->setLocalRotation(rotation);
    return component;
}

/// Sets the component's local position. Returns the component.
template <class T>
T* SetLocalPostion(T* component, Vector3 localPosition) {
    component->transform()->setLocalPosition(localPosition);
    return component;
}

}  // namespace tug::GameobjectExtension
