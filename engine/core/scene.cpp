/*
 * Scenes keep their top-level objects in order here, and load operations keep the callbacks
 * waiting for them. The scene calls of SceneManager hold no state: each goes to the World that is
 * current at that moment. World drives an AsyncOperation and ends it with Finish, while
 * SceneAccess lets other engine code edit a scene's root list and loaded flag.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/internal.h"
#include "engine/core/world.h"

namespace tug {

GameObject* Scene::FindRoot(std::string_view name) const {
    for (GameObject* root : roots_) {
        if (root->name() == name) return root;
    }
    return nullptr;
}

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    if (done_) {
        fn(*this);
        return;
    }
    completed_.push_back(std::move(fn));
}

void AsyncOperation::Finish() {
    progress_ = 1.0f;
    done_ = true;
    // The list is moved out after done_ is set, so a callback that calls OnCompleted again has its
    // function run at once and cannot change the vector being walked.
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& fn : callbacks) fn(*this);
}

std::vector<GameObject*>& SceneAccess::Roots(Scene& scene) {
    return scene.roots_;
}

void SceneAccess::SetLoaded(Scene& scene, bool loaded) {
    scene.loaded_ = loaded;
}

// The root goes to the end of the target's list. Its scene pointer must be changed before
// RefreshActive, which would otherwise judge it by the scene it left.
void SceneAccess::MoveRoot(GameObject* root, Scene* from, Scene* to) {
    auto& roots = from->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
    to->roots_.push_back(root);
    detail::ObjectAccess::SetRootScene(*root, to);
    detail::ObjectAccess::RefreshActive(*root);  // the scenes may differ in being loaded
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    return World::Current().LoadSceneAsync(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    return World::Current().UnloadSceneAsync(name);
}

void SceneManager::LoadScene(std::string_view name) {
    World::Current().LoadScene(name);
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    return World::Current().GetSceneByName(name);
}

Scene* SceneManager::GetActiveScene() {
    return World::Current().activeScene();
}

bool SceneManager::SetActiveScene(Scene* scene) {
    return World::Current().SetActiveScene(scene);
}

int SceneManager::sceneCount() {
    return static_cast<int>(World::Current().scenes().size());
}

Scene* SceneManager::GetSceneAt(int index) {
    const auto& scenes = World::Current().scenes();
    if (index < 0 || index >= static_cast<int>(scenes.size())) return nullptr;
    return scenes[static_cast<std::size_t>(index)].get();
}

}  // namespace tug
