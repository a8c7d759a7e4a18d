#pragma once
// Scenes: named sets of root objects, loaded from content/scenes/<Name>.json or from a builder
// registered in code, with additive asynchronous loading and unloading.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tug {

class GameObject;
class World;

class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    /// True once its objects are built (and until it is unloaded).
    bool isLoaded() const { return loaded_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    /// The top-level objects, in order (a copy: safe to destroy while walking it).
    std::vector<GameObject*> GetRootGameObjects() const { return roots_; }
    /// The top-level objects, in order; transient, do not store.
    const std::vector<GameObject*>& roots() const { return roots_; }
    /// First root with this name, or null.
    GameObject* FindRoot(std::string_view name) const;

  private:
    friend class World;
    friend class Transform;
    friend struct SceneAccess;
    std::string name_;
    std::vector<GameObject*> roots_;  // owned: a root owns its subtree
    bool loaded_ = false;
    bool unloading_ = false;
};

enum class LoadSceneMode { Single, Additive };

/// Progress of a scene load or unload that completes on a later frame.
class AsyncOperation {
  public:
    /// 0 when queued, 0.9 once built, 1 when done.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    /// True when the operation could not be carried out (see error()).
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& sceneName() const { return sceneName_; }
    /// Runs `fn` when the operation is done (at once if it already is).
    void OnCompleted(std::function<void(AsyncOperation&)> fn);

  private:
    friend class World;
    void Finish();
    std::string sceneName_;
    float progress_ = 0.0f;
    bool done_ = false;
    std::string error_;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

/// Static scene access on the current World.
class SceneManager {
  public:
    /// Loads a scene on a later frame; additive keeps the others, single replaces all but the
    /// persistent scene. The operation is done on the frame after the scene is built.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(
        std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Unloads a loaded scene on a later frame (its objects are destroyed then).
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    /// Replaces every scene but the persistent one: at once outside a frame, at the end of the
    /// current frame when called from inside one.
    static void LoadScene(std::string_view name);
    static Scene* GetSceneByName(std::string_view name);
    static Scene* GetActiveScene();
    /// Makes a loaded scene the one new objects go to. Returns false when it is not loaded.
    static bool SetActiveScene(Scene* scene);
    /// Loaded scenes, not counting the persistent one.
    static int sceneCount();
    static Scene* GetSceneAt(int index);
};

}  // namespace tug
