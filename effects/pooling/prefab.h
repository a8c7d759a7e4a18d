#pragma once
// Prefab: what a pool makes instances of, a stored template or a live object tree to clone.
//
// In data a prefab is a template path ("effects/VibrateEffect"), a reference to an object of
// the same document ({"ref": "id"} or {"path": "Child"}) or null.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/template.h"

namespace tug {

class GameObject;
class Transform;

class Prefab {
  public:
    Prefab() = default;
    Prefab(std::nullptr_t) {}                        // NOLINT: implicit, like a pointer
    Prefab(std::shared_ptr<const Template> stored);  // NOLINT: implicit
    Prefab(Transform* object);                       // NOLINT: implicit
    Prefab(GameObject* object);                      // NOLINT: implicit
    /// The template at `path` under the content root (ContentError when it is missing or bad).
    static Prefab Load(std::string_view path);

    /// True for a template, or a live object that still exists.
    explicit operator bool() const { return stored_ != nullptr || object_; }
    /// Same source (same template, or same object).
    bool operator==(const Prefab& other) const { return key() == other.key(); }
    /// Identity of the source, for pools keyed by prefab; null when empty.
    const void* key() const;
    /// The root's name ("" when empty).
    std::string name() const;

    const std::shared_ptr<const Template>& storedTemplate() const { return stored_; }
    /// The live object, or null (also once it has been destroyed).
    Transform* object() const { return object_.get(); }

    /// A new instance under `parent` (a root of the active scene when null); Awake and OnEnable
    /// of its active parts run before this returns when `parent` is active. Null when empty.
    GameObject* Instantiate(Transform* parent = nullptr) const;

  private:
    friend struct FieldCodec<Prefab>;
    std::shared_ptr<const Template> stored_;
    Ref<Transform> object_;
};

template <>
struct FieldCodec<Prefab> {
    static void Read(const nlohmann::json& j, Prefab& out, LoadContext& ctx);
    /// A live source inside a cloned tree points at its clone; templates are shared.
    static void Clone(Prefab& out, const Prefab& source, const CloneContext& ctx);
};

}  // namespace tug
