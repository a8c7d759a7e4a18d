#pragma once
// Template members of GameObject and Component, and the typed find functions.
// Included at the end of game_object.h; do not include directly.
#include <functional>
#include <type_traits>

#include "engine/core/reflect.h"

namespace tug {

namespace detail {
/// Turns the object's Transform into a RectTransform (same pose, parent and children).
RectTransform* MakeRectTransform(GameObject& object);
/// Calls `fn` for every component below the loaded scenes' roots, depth first, scenes in load
/// order and the persistent scene last; stops when `fn` returns true.
void ForEachComponentInScenes(bool includeInactive, const std::function<bool(Component*)>& fn);
/// Depth first below `root` (itself first); stops when `fn` returns true.
bool ForEachComponentBelow(const GameObject& root, bool includeInactive,
                           const std::function<bool(Component*)>& fn);
/// Clones `original`'s tree under `parent` (or as a root of the active scene) and returns the
/// clone of `component` (a component of that tree).
Component* InstantiateComponent(const Component* component, Transform* parent);
}  // namespace detail

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent: T must be a Component");
    if constexpr (std::is_same_v<T, Transform>) {
        return transform_;
    } else if constexpr (std::is_same_v<T, RectTransform>) {
        return detail::MakeRectTransform(*this);
    } else {
        const TypeInfo& type = TypeRegistry::Ensure<T>();
        return static_cast<T*>(AddComponent(std::make_unique<T>(), &type));
    }
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    detail::ForEachComponentBelow(*this, includeInactive, [&](Component* c) {
        found = dynamic_cast<T*>(c);
        return found != nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::ForEachComponentBelow(*this, includeInactive, [&](Component* c) {
        if (auto* typed = dynamic_cast<T*>(c)) out.push_back(typed);
        return false;
    });
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        if (auto* found = t->gameObject()->template GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ != nullptr ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ != nullptr ? gameObject_->GetComponentInChildren<T>(includeInactive)
                                  : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_ != nullptr ? gameObject_->GetComponentInParent<T>() : nullptr;
}

template <class T>
T* Instantiate(const T* original, Transform* parent) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return Instantiate(static_cast<const GameObject*>(original), parent);
    } else {
        static_assert(std::is_base_of_v<Component, T>, "Instantiate: T must be a Component");
        return static_cast<T*>(detail::InstantiateComponent(original, parent));
    }
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    detail::ForEachComponentInScenes(includeInactive, [&](Component* c) {
        found = dynamic_cast<T*>(c);
        return found != nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    detail::ForEachComponentInScenes(includeInactive, [&](Component* c) {
        if (auto* typed = dynamic_cast<T*>(c)) out.push_back(typed);
        return false;
    });
    return out;
}

}  // namespace tug
