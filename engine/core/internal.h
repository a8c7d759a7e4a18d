#pragma once
// Engine-internal access to objects (the document builder, the cloner, the World). Game code
// never includes this file.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace tug {
class Scene;

namespace detail {

struct ObjectAccess {
    /// A new object outside any scene: not active in the hierarchy, so no hooks run until it is
    /// attached. `rect` gives it a RectTransform.
    static GameObject* NewDetached(std::string name, bool rect);
    /// Frees a tree that never went live (no hooks ran).
    static void DeleteDetached(GameObject* root);
    /// Puts a detached child under `parent` (no activation: its tree is detached too).
    static void LinkDetached(GameObject* child, GameObject* parent);
    /// Attaches a detached root under `parent`, or as the last root of `scene`, then runs the
    /// activation hooks of its active parts.
    static void Attach(GameObject* root, Transform* parent, Scene* scene);
    /// Runs the destruction of a tree or a component now.
    static void DestroyNow(GameObject* object);
    static void DestroyNow(Component* component);
    static void SetActiveSelfQuiet(GameObject& object, bool active) { object.activeSelf_ = active; }
    static void SetEnabledQuiet(Component& component, bool enabled) {
        component.enabled_ = enabled;
    }
    static Scene* SceneOfRoot(const GameObject& object) { return object.scene_; }
    static void SetRootScene(GameObject& object, Scene* scene) { object.scene_ = scene; }
    static void RefreshActive(GameObject& object) { object.RefreshActive(); }
    /// Turns the object's Transform into a RectTransform (the old one is freed and reads none).
    static RectTransform* MakeRect(GameObject& object);
};

}  // namespace detail

struct SceneAccess {
    static std::vector<GameObject*>& Roots(Scene& scene);
    static void SetLoaded(Scene& scene, bool loaded);
    /// Moves a root object from one scene to the end of another's roots.
    static void MoveRoot(GameObject* root, Scene* from, Scene* to);
};

}  // namespace tug
