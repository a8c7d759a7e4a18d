#pragma once
// GameObject: a named node of the scene tree with a Transform and a list of components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace tug {

class Scene;
class Template;
class TypeInfo;
namespace detail {
struct ObjectAccess;
}

class GameObject final : public Object {
  public:
    /// Creates an active root object in the active scene (or under `parent`).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    /// Same, with a RectTransform (for UI elements).
    static GameObject* CreateUI(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active, every parent active too, and in a loaded scene.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating runs Awake/OnEnable below it; deactivating runs OnDisable and stops routines.
    void SetActive(bool value);

    Transform* transform() const { return transform_; }
    /// The scene of its root; null for objects being built.
    Scene* scene() const;
    /// True once Destroy() was called (it is still alive until the end of the frame).
    bool destroyPending() const { return destroyPending_; }

    /// Adds a component; Awake and OnEnable run before this returns when the object is active.
    /// AddComponent<RectTransform>() turns the Transform into a RectTransform (same pose).
    template <class T>
    T* AddComponent();
    /// Adds a component of a registered type by its type record.
    Component* AddComponent(const TypeInfo& type);
    /// Takes ownership of a constructed component (used by factories).
    Component* AddComponent(std::unique_ptr<Component> component, const TypeInfo* type);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// Depth first, this object first. Inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    /// First component whose registered type is, or derives from, `typeName`.
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // ---- finding ----
    /// First active object with this name in the loaded scenes, or the object at a path
    /// "Root/Child/Leaf" from a scene root; nullptr when none.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  private:
    friend class Transform;
    friend class Scene;
    friend class World;
    friend class Component;
    friend struct detail::ObjectAccess;
    explicit GameObject(std::string name);
    /// Recomputes activeInHierarchy from the parent (or scene) and runs the hooks on a change.
    void RefreshActive();
    void Activate();
    void Deactivate();
    template <class T>
    T* AddComponentImpl();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool destroying_ = false;
    Transform* transform_ = nullptr;  // owned by components_[0]
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;  // set on roots; children ask their root
};

// ---- object functions ----

/// Destroys `object` (a GameObject with its children, or a component) at the end of this frame,
/// or after `delay` seconds of game time.
void Destroy(Object* object, float delay = 0.0f);
/// Destroys at once: OnDisable/OnDestroy run before this returns. Never on the object whose
/// code is running (its memory is freed); prefer Destroy.
void DestroyImmediate(Object* object);
/// Moves a root object (or the root of `object`) to the persistent scene "DontDestroyOnLoad".
void DontDestroyOnLoad(GameObject* object);
void DontDestroyOnLoad(Component* component);

/// Clones a live object tree; references inside the tree point to the clones.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
/// Builds a template's tree; Awake/OnEnable of active parts run before this returns.
GameObject* Instantiate(const Template& original, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr);

/// First component of type T on an active object in the loaded scenes (the persistent scene
/// last); inactive objects count when asked. Null when none.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

}  // namespace tug

#include "engine/core/game_object_inl.h"
