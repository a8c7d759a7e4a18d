#pragma once
// UI pointer events: the data passed to handlers, the handler interfaces a component implements
// and the helpers that deliver an event to an object.
//
//   class Knob : public Component, public IDragHandler {
//       void OnDrag(PointerEventData& e) override { Turn(e.delta.x); }
//   };
//
// The event system finds the receiver the way designers expect: the first object up the parent
// chain from the hit graphic that has an enabled component implementing the handler; every such
// component on that object receives it.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace tug {

class Camera;
class Graphic;
class Canvas;

enum class PointerButton : std::uint8_t { Left, Right, Middle };

/// One graphic under the pointer.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Canvas* canvas = nullptr;       ///< null for objects hit through a Physics2DRaycaster
    Camera* eventCamera = nullptr;  ///< the camera it was seen through (null for overlays)
    Vector2 screenPosition{};
    int depth = 0;  ///< draw position within its canvas (higher is on top)
    bool valid() const { return gameObject.get() != nullptr; }
};

/// The primary pointer as the UI sees it. Lives as long as the event system; handlers may read
/// it during the call only.
class PointerEventData {
  public:
    Vector2 position{};       ///< screen pixels, y up
    Vector2 delta{};          ///< moved since the last frame, pixels
    Vector2 pressPosition{};  ///< where the current press began
    Vector2 scrollDelta{};    ///< wheel notches this frame (y > 0 away from the user)
    PointerButton button = PointerButton::Left;
    /// A drag has begun (the pointer moved past the drag threshold while pressed).
    bool dragging = false;
    /// False for handlers that want drags at once (sliders set it in
    /// OnInitializePotentialDrag).
    bool useDragThreshold = true;
    /// True between a press and its release while a click is still possible.
    bool eligibleForClick = false;
    int clickCount = 0;
    float clickTime = 0.0f;  ///< unscaled time of the last click

    Ref<GameObject> pointerEnter;     ///< the object under the pointer that took enter
    Ref<GameObject> pointerPress;     ///< the object that took the press (down or click handler)
    Ref<GameObject> rawPointerPress;  ///< the object hit by the press, handler or not
    Ref<GameObject> pointerDrag;      ///< the object that receives drag events
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    /// Objects that got enter and not yet exit, innermost first.
    std::vector<Ref<GameObject>> hovered;
    /// The camera of the canvas under the pointer / pressed (null for overlay canvases).
    Camera* enterEventCamera = nullptr;
    Camera* pressEventCamera = nullptr;

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0.0f; }
    /// Marks the event as handled (informational).
    void Use() { used_ = true; }
    bool used() const { return used_; }
    void Reset() { used_ = false; }

  private:
    bool used_ = false;
};

// ---- handler interfaces (implemented by components) ----

class IEventSystemHandler {
  public:
    virtual ~IEventSystemHandler() = default;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
/// Called on the drag receiver at the press, before any drag (to turn the threshold off).
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnScroll(PointerEventData& eventData) = 0;
};

// ---- delivery ----

namespace ExecuteEvents {

/// True when `object` has an enabled, active component implementing T.
template <class T>
bool CanHandle(const GameObject* object) {
    if (object == nullptr || !object->activeInHierarchy()) return false;
    for (const auto& c : object->components()) {
        if (dynamic_cast<T*>(c.get()) != nullptr && c->isActiveAndEnabled()) return true;
    }
    return false;
}

/// Calls `fn(handler)` on every enabled component of `object` implementing T (on a snapshot,
/// so handlers may change the object). Returns true when at least one was called.
template <class T, class F>
bool Execute(GameObject* object, F&& fn) {
    if (object == nullptr || !object->activeInHierarchy()) return false;
    std::vector<Ref<Component>> receivers;
    for (const auto& c : object->components()) {
        if (dynamic_cast<T*>(c.get()) != nullptr) receivers.emplace_back(c.get());
    }
    bool any = false;
    for (const auto& ref : receivers) {
        Component* c = ref.get();
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        fn(*dynamic_cast<T*>(c));
        any = true;
    }
    return any;
}

/// The first object from `object` up the parent chain that can handle T, or null.
template <class T>
GameObject* GetEventHandler(GameObject* object) {
    for (Transform* t = object != nullptr ? object->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        if (CanHandle<T>(t->gameObject())) return t->gameObject();
    }
    return nullptr;
}

/// Delivers to the first handler up the chain from `object`; returns the object that took it.
template <class T, class F>
GameObject* ExecuteHierarchy(GameObject* object, F&& fn) {
    GameObject* handler = GetEventHandler<T>(object);
    if (handler != nullptr) Execute<T>(handler, fn);
    return handler;
}

}  // namespace ExecuteEvents

}  // namespace tug
