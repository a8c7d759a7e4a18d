#pragma once
// Private to engine/ui: what a component is, found once per C++ type.
//
// The UI walks every component of every canvas several times a frame. A dynamic_cast that fails
// compares type names along the whole class tree, which made those walks the bulk of a frame; a
// type's kinds are therefore worked out once (with dynamic_cast) and kept by its type_info, and
// later tests are a table lookup and a static_cast.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace tug {

class Canvas;
class CanvasGroup;
class Graphic;
class ILayoutController;
class ILayoutElement;
class LayoutElement;
class Mask;
class RectMask2D;

namespace ui_detail {

enum Kind : std::uint32_t {
    kGraphic = 1u << 0,
    kCanvas = 1u << 1,
    kCanvasGroup = 1u << 2,
    kMask = 1u << 3,
    kRectMask2D = 1u << 4,
    kLayoutElementComponent = 1u << 5,
    kLayoutElement = 1u << 6,     // implements ILayoutElement
    kLayoutController = 1u << 7,  // implements ILayoutController
    kRectTransform = 1u << 8,
};

/// The kinds of `component`'s dynamic type.
std::uint32_t KindsOf(const Component& component);

inline bool Is(const Component* c, Kind kind) {
    return c != nullptr && (KindsOf(*c) & kind) != 0;
}
/// `c` as T when it is of `kind` (T must be a Component class of that kind).
template <class T>
T* As(Component* c, Kind kind) {
    return Is(c, kind) ? static_cast<T*>(c) : nullptr;
}
template <class T>
const T* As(const Component* c, Kind kind) {
    return Is(c, kind) ? static_cast<const T*>(c) : nullptr;
}
/// The first component of `kind` on `object`, or null.
template <class T>
T* Find(const GameObject* object, Kind kind) {
    if (object == nullptr) return nullptr;
    for (const auto& c : object->components()) {
        if (Is(c.get(), kind)) return static_cast<T*>(c.get());
    }
    return nullptr;
}

inline RectTransform* AsRect(Transform* t) {
    return As<RectTransform>(t, kRectTransform);
}
inline const RectTransform* AsRect(const Transform* t) {
    return As<RectTransform>(t, kRectTransform);
}
ILayoutElement* AsLayoutElement(Component* c);
ILayoutController* AsLayoutController(Component* c);

}  // namespace ui_detail
}  // namespace tug
