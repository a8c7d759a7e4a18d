#pragma once
// Component: behaviour attached to a GameObject, called by the engine through its lifecycle.
//
// Lifecycle order (see docs/engine.md):
//   Awake      once, when the component first becomes active in the hierarchy
//              (during AddComponent/Instantiate, before they return, when the object is active)
//   OnEnable   after Awake, and every time it becomes enabled and active again
//   Start      once, before its first Update (on the frame after it was created)
//   Update, LateUpdate  every frame while enabled and active; FixedUpdate every physics step
//   OnDisable  when disabled or deactivated (also before destruction); deactivating the object
//              stops its routines (disabling only the component does not)
//   OnDestroy  once, when destroyed, if Awake ran
#include <coroutine>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/routine/routine.h"

namespace tug {

class GameObject;
class Transform;
class TypeInfo;
template <class T>
class TypeBuilder;
namespace detail {
struct ObjectAccess;
}
// Physics message types, defined by engine/physics.
struct Collision2D;
class Collider2D;
class Joint2D;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    /// The object's name (components share their object's name).
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    /// Behaviour switch; a disabled component gets no Update and no OnEnable.
    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    /// The registered type of this component (set by the registry's factory).
    const TypeInfo* type() const { return type_; }

    // ---- routines (C++20 coroutines owned by this component) ----
    /// Starts a routine; it runs to its first suspension at once. Stops when this component's
    /// object is deactivated or destroyed. On an inactive object it logs a warning and does not
    /// start (the handle is empty).
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // ---- timed calls of a registered method by name ----
    /// Calls the method registered under `method` after `delay` seconds of game time.
    void Invoke(std::string_view method, float delay);
    /// Calls it after `delay`, then every `repeatRate` seconds.
    void InvokeRepeating(std::string_view method, float delay, float repeatRate);
    /// Cancels pending calls of `method`, or all pending calls when empty.
    void CancelInvoke(std::string_view method = {});
    bool IsInvoking(std::string_view method = {}) const;

    // ---- lifecycle hooks ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    /// True while Update or LateUpdate changes something by itself, frame after frame (a
    /// countdown, a spin running down): a window with nothing else moving then keeps drawing
    /// instead of sleeping until input. Asked only of started, active components.
    virtual bool animating() const { return false; }

    // ---- physics messages, delivered after the step ----
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
    virtual void OnJointBreak2D(Joint2D* /*joint*/) {}

    // ---- pointer on this object's collider ----
    virtual void OnMouseDown() {}
    /// Every frame while the pointer that pressed this collider is held, moving or not.
    virtual void OnMouseDrag() {}
    /// When that pointer is released, wherever it is.
    virtual void OnMouseUp() {}

  private:
    friend class GameObject;
    friend class World;
    friend class TypeRegistry;
    friend struct detail::ObjectAccess;
    // Lifecycle steps; each checks the current state so nested changes stay consistent.
    void RunActivate();
    void RunDeactivate();

    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroying_ = false;
    bool destroyQueued_ = false;   // Destroy() called, waiting for the end of the frame
    bool startQueued_ = false;     // waiting in the World's start list
    std::uint8_t callbacks_ = 15;  // CallbackFlag bits of its type
};

/// Behaviour alias, so game code reads like the engine it was designed for.
using MonoBehaviour = Component;

}  // namespace tug
