/*
 * Runs the engine frame by frame and owns what a frame touches: scenes, time, per-frame component
 * lists, and queues for starts, destruction and scene changes. Frame() fixes the order, and the
 * steps feed each other: started components join the update lists, hooks queue destroys and scene
 * loads, and those run near the end of the frame when no list is being walked. Hooks may add
 * entries to almost any container here, so the loops go by index and hold Refs rather than raw
 * pointers. One world is current at a time, and the global time state is bound to it.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/internal.h"
#include "engine/log/log.h"
#include "engine/log/trace.h"

#ifndef TUG_SOURCE_DIR
#define TUG_SOURCE_DIR "."
#endif

namespace tug {
namespace {
World* gCurrent = nullptr;
constexpr int kMaxFixedStepsPerFrame = 8;
// Seconds of tolerance when times are compared, so a timer or fixed step that rounding leaves a
// hair short still falls due in this frame.
constexpr double kTimeSlack = 1e-6;
constexpr const char* kUntitledScene = "Untitled";

// Clears World::inFrame_ even when a content error leaves Frame() early.
struct FrameGuard {
    bool& flag;
    explicit FrameGuard(bool& f) : flag(f) { flag = true; }
    ~FrameGuard() { flag = false; }
};
}  // namespace

// Makes this world current and remembers the one before it for the destructor. It starts with an
// empty loaded scene that is also the active one, so objects can be created before any scene is
// loaded. Reading the clock here makes the first frame's delta count from construction.
World::World(std::unique_ptr<Clock> clock)
    : clock_(clock != nullptr ? std::move(clock) : std::make_unique<RealClock>()),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")),
      contentRoot_(std::filesystem::path(TUG_SOURCE_DIR) / "content") {
    previous_ = gCurrent;
    gCurrent = this;
    Time::Bind(&time_);
    lastClock_ = clock_->Now();
    SceneAccess::SetLoaded(*persistent_, true);
    auto untitled = std::make_unique<Scene>(kUntitledScene);
    SceneAccess::SetLoaded(*untitled, true);
    active_ = untitled.get();
    scenes_.push_back(std::move(untitled));
}

World::~World() {
    // Objects go first (their hooks may still use the world), then routines, then systems.
    // (A few passes: destruction hooks may create objects, which must not loop forever.)
    for (int pass = 0; pass < 4 && !scenes_.empty(); ++pass) {
        while (!scenes_.empty()) UnloadNow(scenes_.back().get());
    }
    // The persistent scene is emptied in place rather than removed from a list. Each pass reads
    // its roots afresh, which picks up objects that hooks created during the pass before.
    for (int pass = 0; pass < 4 && persistent_->rootCount() > 0; ++pass) {
        for (GameObject* root : persistent_->GetRootGameObjects()) {
            if (Ref<GameObject> ref(root); ref) detail::ObjectAccess::DestroyNow(root);
        }
    }
    destroyQueue_.clear();
    routines_.Clear();
    // Systems go in reverse order of adding, so one may still use those added before it while it
    // is destroyed.
    invokes_.Clear();
    while (!systems_.empty()) systems_.pop_back();
    // When another world has become current in the meantime, the global pointer and the time
    // binding belong to that one and are left alone.
    if (gCurrent == this) {
        gCurrent = previous_;
        Time::Bind(previous_ != nullptr ? &previous_->time_ : nullptr);
    }
}

World& World::Current() {
    TUG_ASSERT(gCurrent != nullptr, "no World exists; create one before using the engine");
    return *gCurrent;
}

World* World::CurrentOrNull() {
    return gCurrent;
}

std::filesystem::path World::ContentRoot() {
    if (gCurrent != nullptr) return gCurrent->contentRoot_;
    return std::filesystem::path(TUG_SOURCE_DIR) / "content";
}

// The insert succeeds only the first time a text is seen, so a mistake repeated every frame logs
// once. Text with changing values in it would count as new each time.
void World::Misuse(const std::string& text) {
    if (misuseLogged_.insert(text).second) Log::Warning(text);
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void World::Frame() {
    TUG_ASSERT(!inFrame_, "World::Frame was called from inside a frame");
    // With several worlds alive, running a frame makes this one current, and it stays current
    // afterwards.
    if (gCurrent != this) {
        gCurrent = this;
        Time::Bind(&time_);
    }
    FrameGuard guard(inFrame_);
    clock_->BeginFrame();
    UpdateTime();
    // The index loop rereads the size, so a system added from inside a hook does not invalidate
    // the walk and is reached in the same pass.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->PreUpdate(*this);
    // Starts come before the update pass, so a component started here gets its first Update in
    // this same frame.
    RunStarts();
    RunList(update_, &Component::Update);
    RunFixedSteps();
    routines_.Tick(time_);
    invokes_.Tick(time_);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Animate(*this);
    RunList(lateUpdate_, &Component::LateUpdate);
    RunDestroyQueue();
    RunSceneOps();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render(*this);
}

void World::RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

// Turns the clock reading into this frame's deltas. A clock that went backwards counts as 0, and a
// long stall is cut to maximumDeltaTime. With a maximum of 0.1, a time scale of 0.5 and 0.5 real
// seconds passed, unscaledDeltaTime is 0.1 and deltaTime 0.05. Both running totals add the capped
// values, so only realtimeSinceStartup follows the clock itself.
void World::UpdateTime() {
    const double now = clock_->Now();
    const double real = std::max(0.0, now - lastClock_);
    lastClock_ = now;
    const float capped =
        static_cast<float>(std::min(real, static_cast<double>(time_.maximumDeltaTime)));
    time_.unscaledDeltaTime = capped;
    time_.deltaTime = capped * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += capped;
    time_.realtimeSinceStartup = now;
    ++time_.frameCount;
}

// Does not check for an entry already queued; startQueued_ is there for the caller to test, and
// RunStarts clears it.
void World::QueueStart(Component* component) {
    component->startQueued_ = true;
    startQueue_.emplace_back(component);
}

void World::RunStarts() {
    // Components queued from here on (created by a Start) wait for the next frame.
    std::swap(startQueue_, startBatch_);
    for (std::size_t i = 0; i < startBatch_.size(); ++i) {
        Component* c = startBatch_[i].get();
        if (c == nullptr) continue;
        // Cleared before the checks below, so a component that is inactive now and gets skipped
        // can be queued again later.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        // Joins the lists before Start runs, so a component that disables itself in Start is still
        // listed and resumes when it is enabled again.
        Registered(c);
        c->Start();
    }
    startBatch_.clear();
}

// Adds the component only to the lists whose hooks its callbacks_ bits name, which spares the
// frame calls to empty hooks. It does not look for duplicates, so it must run once per component;
// RunStarts ensures this through started_.
void World::Registered(Component* component) {
    if (component->callbacks_ & kCallsUpdate) update_.items.emplace_back(component);
    if (component->callbacks_ & kCallsLateUpdate) lateUpdate_.items.emplace_back(component);
    if (component->callbacks_ & kCallsFixedUpdate) fixedUpdate_.items.emplace_back(component);
}

// Drops entries whose component is gone. Erasing shifts the indices a RunList further up the stack
// is using, so nothing happens while walking_ is above 0; dirty stays set and a later call does
// the work.
void World::Compact(UpdateList& list) {
    if (!list.dirty || walking_ > 0) return;
    std::erase_if(list.items, [](const Ref<Component>& r) { return !r; });
    list.dirty = false;
}

// Calls one hook on every live, enabled component of the list, in the order they joined. Disabled
// or inactive components are skipped but keep their place, while dead ones only mark the list for
// the next Compact.
void World::RunList(UpdateList& list, void (Component::*hook)()) {
    Compact(list);
    ++walking_;
    // Entries are only appended while walking; components started later are skipped this time.
    const std::size_t count = list.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list.items[i].get();
        if (c == nullptr) {
            list.dirty = true;
            continue;
        }
        if (!c->enabled_ || c->destroying_ || !c->gameObject_->activeInHierarchy()) continue;
        (c->*hook)();
    }
    --walking_;
}

void World::RunFixedSteps() {
    const float dt = time_.fixedDeltaTime;
    // Written as a negated test so that NaN is rejected along with zero and negative steps, which
    // would never drain the accumulator.
    if (!(dt > 0.0f)) return;
    fixedAccumulator_ += time_.deltaTime;
    const float frameDelta = time_.deltaTime;
    int steps = 0;
    while (fixedAccumulator_ + kTimeSlack >= dt && steps < kMaxFixedStepsPerFrame) {
        time_.deltaTime = dt;  // Time::deltaTime reads the fixed step inside FixedUpdate
        RunList(fixedUpdate_, &Component::FixedUpdate);
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(*this, dt);
        fixedAccumulator_ -= dt;
        ++steps;
    }
    // Reached when the step limit ended the loop. With 0.35 accumulated and a step of 0.02, eight
    // steps use 0.16; of the 0.19 left, nine whole steps are dropped and about 0.01 is kept, so a
    // slow frame does not burden the ones after it.
    if (fixedAccumulator_ + kTimeSlack >= dt) {
        fixedAccumulator_ = std::fmod(fixedAccumulator_, static_cast<double>(dt));  // drop backlog
    }
    // The tolerance can let a step run slightly early, which leaves a tiny negative remainder.
    if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
    // Routines, invokes and LateUpdate run after this and need the frame's own delta again.
    time_.deltaTime = frameDelta;
}

// Immediate requests are deduplicated through a flag on the object. Delayed ones set no flag, so
// an object can have several entries; the earliest due destroys it and the others then hold an
// empty Ref. Null or dead objects are ignored.
void World::QueueDestroy(Object* object, float delay) {
    if (object == nullptr || !object->alive()) return;
    if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->gameObject_ != nullptr && c == c->gameObject_->transform()) {
            Misuse(
                "Destroy: a Transform cannot be destroyed on its own; destroy its GameObject "
                "instead");
            return;
        }
        if (delay <= 0.0f) {
            if (c->destroyQueued_) return;
            c->destroyQueued_ = true;
        }
    } else if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (delay <= 0.0f) {
            if (go->destroyPending_) return;
            go->destroyPending_ = true;
        }
    }
    // The due time is on the scaled game clock, so a delay of 2 requested at time 10 falls due at
    // 12 and does not advance while timeScale is 0. A negative delay counts as none.
    destroyQueue_.push_back({object, time_.time + static_cast<double>(std::max(0.0f, delay))});
}

void World::RunDestroyQueue() {
    if (destroyQueue_.empty()) return;
    // Destroys queued by destruction hooks run in this same pass.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        if (destroyQueue_[i].due > time_.time + kTimeSlack) continue;
        // The Ref is taken out and the slot emptied before destroying, because hooks may queue
        // more destroys and reallocate the vector. The empty slot is what the erase below looks
        // for.
        Ref<Object> ref = std::move(destroyQueue_[i].object);
        destroyQueue_[i].object.reset();
        if (Object* o = ref.get()) DestroyImmediate(o);
    }
    std::erase_if(destroyQueue_, [](const PendingDestroy& p) { return !p.object; });
}

void World::NotifyDestroyed(Object& object) {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnObjectDestroyed(object);
}

// ---------------------------------------------------------------------------------------------
// Application notifications
// ---------------------------------------------------------------------------------------------

namespace {
// Takes a snapshot so that application hooks can create or destroy objects freely. Callers must
// test each Ref and its active state again, since an earlier hook may have changed either.
std::vector<Ref<Component>> ActiveComponents() {
    std::vector<Ref<Component>> out;
    detail::ForEachComponentInScenes(false, [&](Component* c) {
        out.emplace_back(c);
        return false;
    });
    return out;
}
}  // namespace

void World::SendApplicationPause(bool paused) {
    for (auto& ref : ActiveComponents()) {
        if (Component* c = ref.get(); c != nullptr && c->gameObject()->activeInHierarchy()) {
            c->OnApplicationPause(paused);
        }
    }
}

void World::SendApplicationFocus(bool focused) {
    for (auto& ref : ActiveComponents()) {
        if (Component* c = ref.get(); c != nullptr && c->gameObject()->activeInHierarchy()) {
            c->OnApplicationFocus(focused);
        }
    }
}

void World::Quit() {
    quitRequested_ = true;
    if (quitSent_) return;
    // Set before the hooks run, so a Quit called from inside OnApplicationQuit returns early
    // instead of sending the round again.
    quitSent_ = true;
    for (auto& ref : ActiveComponents()) {
        if (Component* c = ref.get(); c != nullptr && c->gameObject()->activeInHierarchy()) {
            c->OnApplicationQuit();
        }
    }
}

namespace Application {
void Quit() {
    World::Current().Quit();
}
bool isQuitting() {
    World* w = World::CurrentOrNull();
    return w != nullptr && w->quitRequested();
}
int targetFrameRate() {
    return Time::state().targetFrameRate;
}
void setTargetFrameRate(int fps) {
    Time::state().targetFrameRate = fps;
}
}  // namespace Application

// ---------------------------------------------------------------------------------------------
// Scenes
// ---------------------------------------------------------------------------------------------

void World::RegisterScene(std::string name, std::function<void(Scene&)> build) {
    // Registering a name again replaces its earlier builder.
    sceneSources_[std::move(name)] = std::move(build);
}

bool World::HasSceneSource(std::string_view name) const {
    if (sceneSources_.count(std::string(name)) != 0) return true;
    // With an error code the file test reports trouble as false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(contentRoot_ / "scenes" / (std::string(name) + ".json"),
                                            ec);
}

// Returns the first match in load order, so when a scene was loaded twice the older one wins. It
// does not test isLoaded, so a scene still being built can be returned too.
Scene* World::GetSceneByName(std::string_view name) const {
    for (const auto& s : scenes_) {
        if (s->name() == name) return s.get();
    }
    if (persistent_->name() == name) return persistent_.get();
    return nullptr;
}

bool World::SetActiveScene(Scene* scene) {
    // The pointer is only compared until it matches an owned scene, so null simply fails the
    // search.
    for (const auto& s : scenes_) {
        if (s.get() == scene && s->isLoaded()) {
            active_ = scene;
            return true;
        }
    }
    Misuse("SetActiveScene: the scene is not loaded (the persistent scene cannot be active)");
    return false;
}

// Does not return null: the scene under construction comes first, then the active one, then the
// first loaded one, and failing all of these a new empty scene is made and becomes active.
Scene* World::sceneForNewObjects() {
    if (building_ != nullptr) return building_;
    if (active_ != nullptr) return active_;
    for (const auto& s : scenes_) {
        if (s->isLoaded()) {
            active_ = s.get();
            return active_;
        }
    }
    auto untitled = std::make_unique<Scene>(kUntitledScene);
    SceneAccess::SetLoaded(*untitled, true);
    active_ = untitled.get();
    scenes_.push_back(std::move(untitled));
    return active_;
}

// Splits off the root name and leaves the rest to Transform::Find: "/A/B/C" looks for a root "A"
// and then "B/C" below it. Several roots may share a name, so the search moves on when one lacks
// the child or the match is inactive and not wanted.
GameObject* World::FindByPath(std::string_view path, bool includeInactive) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    GameObject* found = nullptr;
    ForEachScene([&](const Scene& scene) {
        // ForEachScene cannot be stopped early, so the remaining scenes are passed over here.
        if (found != nullptr) return;
        for (GameObject* root : scene.roots()) {
            if (root->name() != rootName) continue;
            Transform* t = rest.empty() ? root->transform() : root->transform()->Find(rest);
            if (t == nullptr) continue;
            if (!includeInactive && !t->gameObject()->activeInHierarchy()) continue;
            found = t->gameObject();
            return;
        }
    });
    return found;
}

// Only queues the load. Requested in frame 10, the scene is built at the end of frame 11 and the
// operation finishes at the end of frame 12. An unknown scene still yields an operation, already
// finished and with its error set, so the caller need not handle null.
std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = name;
    if (!HasSceneSource(name)) {
        op->error_ = "scene '" + std::string(name) + "' is neither registered nor found at " +
                     (contentRoot_ / "scenes" / (std::string(name) + ".json")).string();
        Log::Errorf("LoadSceneAsync: {}", op->error_);
        op->Finish();
        return op;
    }
    SceneOp entry;
    entry.kind = SceneOp::Kind::Load;
    entry.mode = mode;
    entry.name = name;
    entry.op = op;
    entry.frame = time_.frameCount;
    sceneOps_.push_back(std::move(entry));
    return op;
}

// Checks the scene now for an early error; RunSceneOps looks it up by name again, as it may be
// gone by then.
std::shared_ptr<AsyncOperation> World::UnloadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = name;
    Scene* scene = GetSceneByName(name);
    if (scene == nullptr || scene == persistent_.get() || !scene->isLoaded()) {
        op->error_ = "scene '" + std::string(name) + "' is not loaded";
        Log::Errorf("UnloadSceneAsync: {}", op->error_);
        op->Finish();
        return op;
    }
    SceneOp entry;
    entry.kind = SceneOp::Kind::Unload;
    entry.name = name;
    entry.op = op;
    entry.frame = time_.frameCount;
    sceneOps_.push_back(std::move(entry));
    return op;
}

void World::LoadScene(std::string_view name) {
    if (!HasSceneSource(name)) {
        Log::Errorf("LoadScene: scene '{}' is neither registered nor found at {}", name,
                    (contentRoot_ / "scenes" / (std::string(name) + ".json")).string());
        return;
    }
    if (inFrame_) {
        // Never tear down the tree that is being walked: replace it at the end of this frame.
        SceneOp entry;
        entry.kind = SceneOp::Kind::Load;
        entry.mode = LoadSceneMode::Single;
        entry.name = name;
        entry.op = std::make_shared<AsyncOperation>();
        entry.op->sceneName_ = name;
        // Dated one frame back so that RunSceneOps, which skips entries from the current frame,
        // takes it at the end of this one.
        entry.frame = time_.frameCount - 1;
        entry.finishWhenBuilt = true;
        sceneOps_.push_back(std::move(entry));
        return;
    }
    UnloadAllButPersistent();
    active_ = BuildScene(std::string(name));
}

void World::UnloadAllButPersistent() {
    while (!scenes_.empty()) UnloadNow(scenes_.back().get());
    active_ = nullptr;
}

Scene* World::BuildScene(const std::string& name) {
    auto owned = std::make_unique<Scene>(name);
    Scene* scene = owned.get();
    scenes_.push_back(std::move(owned));
    // Saved rather than assumed null, because a builder may itself build another scene and the
    // outer one must become the target again.
    Scene* previousBuilding = building_;
    building_ = scene;
    try {
        auto source = sceneSources_.find(name);
        if (source != sceneSources_.end()) {
            source->second(*scene);
        } else {
            BuildSceneDocument(contentRoot_ / "scenes" / (name + ".json"), *scene);
        }
    } catch (...) {
        building_ = previousBuilding;
        // Nothing in it went live (the scene was not loaded yet): free it quietly.
        auto roots = scene->GetRootGameObjects();
        SceneAccess::Roots(*scene).clear();
        for (GameObject* root : roots) detail::ObjectAccess::DeleteDetached(root);
        std::erase_if(scenes_, [scene](const auto& s) { return s.get() == scene; });
        throw;
    }
    building_ = previousBuilding;
    // Marked as loaded before the roots are activated, so finds made in an Awake already see the
    // whole scene.
    SceneAccess::SetLoaded(*scene, true);
    Trace::Emit("scene", {{"event", "loaded"}, {"name", name}});
    if (active_ == nullptr) active_ = scene;
    // Everything is built and wired before the first Awake runs.
    for (GameObject* root : scene->GetRootGameObjects()) {
        if (Ref<GameObject> ref(root); ref) root->RefreshActive();
    }
    return scene;
}

// Destroys the scene's objects while it is still owned, then removes it. If it was active, the
// first loaded scene left takes over, or none. The pointer is invalid once this returns.
void World::UnloadNow(Scene* scene) {
    if (scene == nullptr) return;
    scene->unloading_ = true;
    for (GameObject* root : scene->GetRootGameObjects()) {
        Ref<GameObject> ref(root);
        if (ref) detail::ObjectAccess::DestroyNow(root);
    }
    SceneAccess::SetLoaded(*scene, false);
    // The empty scene a world starts with was never loaded from data: it is no news.
    if (scene->name() != kUntitledScene) {
        Trace::Emit("scene", {{"event", "unloaded"}, {"name", scene->name()}});
    }
    // Pending operations hold plain pointers to scenes, so those to this one are cleared before it
    // is freed.
    for (auto& entry : sceneOps_) {
        if (entry.scene == scene) entry.scene = nullptr;
    }
    if (active_ == scene) active_ = nullptr;
    std::erase_if(scenes_, [scene](const auto& s) { return s.get() == scene; });
    if (active_ == nullptr) {
        for (const auto& s : scenes_) {
            if (s->isLoaded()) {
                active_ = s.get();
                break;
            }
        }
    }
}

// Advances each queued operation by at most one step. Unloading, building and completion callbacks
// can all append to sceneOps_ and move its elements, so entries are reached by index each time and
// what is needed across a call is copied. Finished entries are only marked in the loop and erased
// after it, which keeps the indices valid.
void World::RunSceneOps() {
    if (sceneOps_.empty()) return;
    // Operations queued by completion callbacks wait for a later frame.
    const std::size_t count = sceneOps_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (sceneOps_[i].finished || sceneOps_[i].frame >= time_.frameCount) continue;
        if (sceneOps_[i].kind == SceneOp::Kind::Unload) {
            std::shared_ptr<AsyncOperation> op = sceneOps_[i].op;
            sceneOps_[i].finished = true;
            Scene* scene = GetSceneByName(sceneOps_[i].name);
            if (scene == nullptr || scene == persistent_.get()) {
                op->error_ = "scene '" + sceneOps_[i].name + "' is not loaded";
                Log::Errorf("UnloadSceneAsync: {}", op->error_);
            } else {
                UnloadNow(scene);
            }
            op->Finish();
            continue;
        }
        if (sceneOps_[i].stage == 0) {
            const std::string name = sceneOps_[i].name;
            const LoadSceneMode mode = sceneOps_[i].mode;
            if (mode == LoadSceneMode::Single) UnloadAllButPersistent();
            Scene* scene = BuildScene(name);
            // A single load always ends with its scene active, even if an Awake chose another. An
            // additive load leaves the active scene alone unless there was none.
            if (mode == LoadSceneMode::Single) active_ = scene;
            sceneOps_[i].scene = scene;
            sceneOps_[i].stage = 1;
            // The new date makes the finishing step wait for a later frame; until then progress
            // stays at 0.9.
            sceneOps_[i].frame = time_.frameCount;
            sceneOps_[i].op->progress_ = 0.9f;
            if (sceneOps_[i].finishWhenBuilt) {
                sceneOps_[i].finished = true;
                sceneOps_[i].op->Finish();
            }
        } else {
            std::shared_ptr<AsyncOperation> op = sceneOps_[i].op;
            sceneOps_[i].finished = true;
            op->Finish();
        }
    }
    std::erase_if(sceneOps_, [](const SceneOp& e) { return e.finished; });
}

}  // namespace tug
