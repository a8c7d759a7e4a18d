#pragma once
// Engine objects and the handles that refer to them.
//
// Every GameObject and Component is an Object. A Ref<T> is the only way other objects, routines,
// tweens and timers should hold on to one: it reads as none (nullptr, false) once the object is
// destroyed, so "is it still there?" is one test everywhere.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace tug {

class Object;

/// Shared liveness record of one object; outlives the object while Refs to it exist.
struct ObjectControl {
    Object* object = nullptr;
    bool alive = true;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique for the process, never reused.
    std::uint64_t instanceId() const { return id_; }
    /// False once the object has been destroyed (its OnDestroy has run by then).
    bool alive() const { return control_->alive; }
    const std::shared_ptr<ObjectControl>& control() const { return control_; }

  protected:
    /// Marks the object dead for every Ref before it is torn down.
    void MarkDestroyed() { control_->alive = false; }

  private:
    std::shared_ptr<ObjectControl> control_;
    std::uint64_t id_;
};

/// A handle to an Object that reads as none once the object is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit, like a pointer
    Ref(T* object) {        // NOLINT: implicit, like a pointer
        if (object != nullptr) {
            control_ = static_cast<const Object*>(object)->control();
            ptr_ = object;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.get())) {}  // NOLINT

    /// The object, or nullptr once it has been destroyed.
    T* get() const { return control_ && control_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }  // NOLINT: lets a Ref pass where a pointer is expected

    /// True when this Ref once pointed at an object that has since been destroyed.
    bool expired() const { return control_ && !control_->alive; }
    void reset() {
        control_.reset();
        ptr_ = nullptr;
    }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

  private:
    std::shared_ptr<ObjectControl> control_;
    T* ptr_ = nullptr;
};

}  // namespace tug
