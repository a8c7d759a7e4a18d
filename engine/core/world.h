#pragma once
// World: the one engine instance. It owns the scenes (and the persistent scene), the time state
// and the injected clock, the deferred-destroy queue, the routine and Invoke schedulers and the
// pluggable systems (physics, input, render, audio, tweens), and runs the frame:
//
//   1. clock BeginFrame, time update (deltaTime = min(real delta, maximumDeltaTime) * timeScale)
//   2. systems PreUpdate (input)
//   3. Start of components waiting to start
//   4. Update
//   5. fixed steps on scaled time (at most 8): FixedUpdate, then systems FixedStep
//   6. routines   7. invokes   8. systems Animate (tweens)
//   9. LateUpdate
//  10. end-of-frame destruction
//  11. scene loads and unloads
//  12. systems Render
//
// Constructing a World makes it current (World::Current()); destroying it restores the one
// current before it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/invoke.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/routine/routine.h"
#include "engine/time/time.h"
#include "engine/time/wake.h"

namespace tug {

class World;
class GameObject;
class Component;
namespace detail {
struct ObjectAccess;
}

/// A piece of the engine that takes part in the frame. All hooks default to nothing.
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    /// Before Start/Update (input).
    virtual void PreUpdate(World&) {}
    /// Each fixed step, after FixedUpdate of components (physics step and its messages).
    virtual void FixedStep(World&, float /*dt*/) {}
    /// After routines and invokes (tweens).
    virtual void Animate(World&) {}
    /// Last in the frame.
    virtual void Render(World&) {}
    /// A GameObject or component is being destroyed (after its OnDestroy, before it reads none).
    virtual void OnObjectDestroyed(Object&) {}
    /// Adds when this system next needs a frame: at once while it moves something (awake
    /// bodies, running tweens), or the time of its next timer. Nothing when it waits for input.
    virtual void AddWake(const World&, WakeTime&) const {}
};

class World {
  public:
    /// A world driven by `clock` (a RealClock when none is given).
    explicit World(std::unique_ptr<Clock> clock = nullptr);
    virtual ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world; an engine bug (assertion) when there is none.
    static World& Current();
    /// The current world, or null.
    static World* CurrentOrNull();

    // ---- frame ----
    /// Runs one frame (see the order at the top of this file).
    void Frame();
    void RunFrames(int count);
    /// When the next frame is due, from the systems', schedulers' and components' own state:
    /// at once while anything moves, else the next timer (or never, until input).
    WakeTime NextWake() const;
    /// After the loop slept through still frames: game and real time take the whole time slept
    /// since the last frame but `frameSeconds`, which the next frame adds as its own delta, so
    /// timers fall due at the game time they name and the capped frame delta loses nothing.
    /// Returns the real seconds passed.
    double PassStillTime(double frameSeconds);
    /// True while Frame() runs.
    bool inFrame() const { return inFrame_; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Clock& clock() { return *clock_; }

    // ---- application ----
    /// Sends OnApplicationQuit to every active component (once) and asks the loop to stop.
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    /// Application moved to / returned from the background.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);

    // ---- systems ----
    template <class T, class... A>
    T& AddSystem(A&&... args) {
        auto system = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_) {
            if (auto* typed = dynamic_cast<T*>(s.get())) return typed;
        }
        return nullptr;
    }

    // ---- scenes ----
    /// Where scenes and templates are read from (default: the repository's content folder).
    void SetContentRoot(std::filesystem::path root) { contentRoot_ = std::move(root); }
    const std::filesystem::path& contentRoot() const { return contentRoot_; }
    /// The current world's content root, or the default one when there is no world.
    static std::filesystem::path ContentRoot();
    /// A scene built in code; takes precedence over a file of the same name.
    void RegisterScene(std::string name, std::function<void(Scene&)> build);
    bool HasSceneSource(std::string_view name) const;

    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    void LoadScene(std::string_view name);
    /// Loaded scenes in load order (not the persistent one).
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene* GetSceneByName(std::string_view name) const;
    Scene* activeScene() const { return active_; }
    bool SetActiveScene(Scene* scene);
    /// The scene "DontDestroyOnLoad", never unloaded while the World lives.
    Scene& persistentScene() { return *persistent_; }
    /// Loaded scenes then the persistent one: where finds look.
    template <class F>
    void ForEachScene(F&& fn) const {
        for (const auto& s : scenes_) {
            if (s->isLoaded()) fn(*s);
        }
        fn(*persistent_);
    }
    /// Object at "Root/Child/Leaf" from the scene roots; inactive ones count when asked.
    GameObject* FindByPath(std::string_view path, bool includeInactive) const;

    // ---- schedulers ----
    RoutineScheduler& routines() { return routines_; }
    InvokeScheduler& invokes() { return invokes_; }

    /// Logs a warning about engine misuse, once per distinct text in this World.
    void Misuse(const std::string& text);
    /// The scene new root objects go to: the scene being built, else the active one.
    Scene* sceneForNewObjects();
    /// Queues `object` for destruction at the end of the frame (or after `delay` game seconds).
    void QueueDestroy(Object* object, float delay);

  private:
    friend class GameObject;
    friend class Component;
    friend struct detail::ObjectAccess;

    struct PendingDestroy {
        Ref<Object> object;
        double due = 0.0;
    };
    struct SceneOp {
        enum class Kind { Load, Unload } kind = Kind::Load;
        LoadSceneMode mode = LoadSceneMode::Additive;
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        int stage = 0;           // load: 0 queued, 1 built (done on a later frame)
        std::int64_t frame = 0;  // frame of the last step; the next one waits for a later frame
        bool finishWhenBuilt = false;
        bool finished = false;
        Scene* scene = nullptr;
    };
    struct UpdateList {
        std::vector<Ref<Component>> items;
        bool dirty = false;
    };

    void UpdateTime();
    void RunStarts();
    void RunList(UpdateList& list, void (Component::*hook)());
    void RunFixedSteps();
    void RunDestroyQueue();
    void RunSceneOps();
    void Compact(UpdateList& list);

    // Called by the object code.
    void QueueStart(Component* component);
    void Registered(Component* component);  // started: joins the per-frame lists
    void ListsChanged();
    void NotifyDestroyed(Object& object);

    /// Creates and builds a scene now (roots attached and activated). Throws ContentError.
    Scene* BuildScene(const std::string& name);
    void UnloadNow(Scene* scene);
    void UnloadAllButPersistent();

    std::unique_ptr<Clock> clock_;
    TimeState time_;
    double lastClock_ = 0.0;
    double fixedAccumulator_ = 0.0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool quitSent_ = false;
    World* previous_ = nullptr;

    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    Scene* building_ = nullptr;  // objects created while a scene is built go there
    std::filesystem::path contentRoot_;
    std::unordered_map<std::string, std::function<void(Scene&)>> sceneSources_;
    std::vector<SceneOp> sceneOps_;

    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> startBatch_;
    UpdateList update_;
    UpdateList lateUpdate_;
    UpdateList fixedUpdate_;
    int walking_ = 0;  // while above 0 the lists are only appended to

    std::vector<PendingDestroy> destroyQueue_;
    RoutineScheduler routines_;
    InvokeScheduler invokes_;
    std::unordered_set<std::string> misuseLogged_;
};

/// Application-level calls on the current World.
namespace Application {
/// Asks the main loop to stop after sending OnApplicationQuit.
void Quit();
bool isQuitting();
/// Requested frames per second; -1 for the platform default.
int targetFrameRate();
void setTargetFrameRate(int fps);
}  // namespace Application

}  // namespace tug
