/*
 * Carries scene objects from construction to deletion. An object is built detached, then Attach
 * links it to a parent or a scene and calls RefreshActive, which compares the wanted state with
 * activeInHierarchy_ and, on a change, walks components and children through Activate or
 * Deactivate. Hooks may add, move or destroy objects in the middle of a walk, so the walks run
 * over copied Refs and test the state again as they go. Destruction sets destroying_ first to
 * block re-entry, then runs its hooks in stages before unlinking and freeing. The searches share
 * one depth-first walker.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/assert.h"
#include "engine/core/internal.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace tug {

namespace {
/// A copy of an object's component list to walk while handlers change the list. Activation
/// and deactivation make one for every pooled object taken or put back, and they nest (children,
/// handlers switching other objects), so the lists' storage is kept and reused.
class Snapshot {
  public:
    // Takes over a spare buffer with its capacity if there is one. Nested snapshots each hold a
    // buffer of their own, and the pool has no lock, so they must not be used from several threads
    // at once.
    explicit Snapshot(const std::vector<std::unique_ptr<Component>>& list) {
        std::vector<std::vector<Ref<Component>>>& spare = Spare();
        if (!spare.empty()) {
            items_ = std::move(spare.back());
            spare.pop_back();
        }
        items_.reserve(list.size());
        for (const auto& c : list) items_.emplace_back(c.get());
    }
    ~Snapshot() {
        // Clearing drops the Refs but keeps the capacity, which is what the next snapshot reuses.
        items_.clear();
        Spare().push_back(std::move(items_));
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

  private:
    static std::vector<std::vector<Ref<Component>>>& Spare() {
        // Never freed: objects are still destroyed while statics go away at exit.
        static auto* spare = new std::vector<std::vector<Ref<Component>>>();
        return *spare;
    }
    std::vector<Ref<Component>> items_;
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and attachment
// ---------------------------------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    // The transform is created first so that it sits at components_[0]; transform_ only borrows
    // it.
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = this;
    transform->type_ = &TypeRegistry::Ensure<Transform>();
    transform->callbacks_ = 0;
    // Taken before the move on the next line leaves the unique_ptr empty.
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

// std::vector promises no order when it destroys its elements, so they are popped one by one.
GameObject::~GameObject() {
    // Last added first: the transform, which the others may use, goes last.
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    World& world = World::Current();
    GameObject* object = detail::ObjectAccess::NewDetached(std::move(name), false);
    // A scene is passed only for a root; a child finds its scene through its root. Hooks may run
    // inside this call, so the object can already have changed when it returns.
    detail::ObjectAccess::Attach(object, parent,
                                 parent != nullptr ? nullptr : world.sceneForNewObjects());
    return object;
}

GameObject* GameObject::CreateUI(std::string name, Transform* parent) {
    World& world = World::Current();
    GameObject* object = detail::ObjectAccess::NewDetached(std::move(name), true);
    detail::ObjectAccess::Attach(object, parent,
                                 parent != nullptr ? nullptr : world.sceneForNewObjects());
    return object;
}

namespace detail {

// The result belongs to no scene or parent yet. The caller must either attach it or free it with
// DeleteDetached.
GameObject* ObjectAccess::NewDetached(std::string name, bool rect) {
    auto* object = new GameObject(std::move(name));
    if (rect) MakeRectTransform(*object);
    return object;
}

// Frees a whole tree from the leaves up without running OnDisable or OnDestroy, so it suits
// objects whose hooks have not run.
void ObjectAccess::DeleteDetached(GameObject* root) {
    if (root == nullptr) return;
    auto children = root->transform_->children_;
    for (Transform* child : children) DeleteDetached(child->gameObject_);
    // The children are freed by now, so their dangling pointers are dropped before this object
    // goes.
    root->transform_->children_.clear();
    root->MarkDestroyed();
    for (auto& c : root->components_) c->MarkDestroyed();
    delete root;
}

void ObjectAccess::LinkDetached(GameObject* child, GameObject* parent) {
    child->transform_->LinkParent(parent->transform_);
}

// Uses either the parent or the scene: with a usable parent the scene argument is ignored, and
// without one it must not be null. Activation comes last, once the links it reads are in place.
void ObjectAccess::Attach(GameObject* root, Transform* parent, Scene* scene) {
    if (parent != nullptr && (parent->gameObject()->destroying_ || !parent->alive())) {
        World::Current().Misuse("Instantiate/SetParent: the parent '" + parent->name() +
                                "' is being destroyed; the object was made a root instead");
        parent = nullptr;
        scene = World::Current().sceneForNewObjects();
    }
    if (parent != nullptr) {
        root->transform_->LinkParent(parent);
    } else {
        TUG_ASSERT(scene != nullptr, "Attach needs a parent or a scene");
        SceneAccess::Roots(*scene).push_back(root);
        // Must be set before RefreshActive, which treats a root without a scene as inactive.
        root->scene_ = scene;
    }
    root->RefreshActive();
}

}  // namespace detail

// Climbs to the root because the pointer is kept there and not on children, so moving a root
// between scenes needs no update below it.
Scene* GameObject::scene() const {
    const Transform* t = transform_;
    while (t->parent() != nullptr) t = t->parent();
    return t->gameObject()->scene_;
}

// ---------------------------------------------------------------------------------------------
// Activation
// ---------------------------------------------------------------------------------------------

void GameObject::SetActive(bool value) {
    if (destroying_ || activeSelf_ == value) return;
    activeSelf_ = value;
    // Under an inactive parent this changes nothing yet: the flag is stored, the wanted state
    // stays false, and the hooks wait until the parent's activation reaches this object.
    RefreshActive();
}

// Does nothing when the combined state is already right, so it can be called again after any
// change to the flag, the parent or the scene.
void GameObject::RefreshActive() {
    bool want = activeSelf_ && !destroying_;
    if (want) {
        if (Transform* parent = transform_->parent()) {
            // The parent's combined flag already covers its own ancestors, so one level is enough.
            // This relies on parents being updated before their children.
            want = parent->gameObject()->activeInHierarchy_;
        } else {
            want = scene_ != nullptr && scene_->isLoaded();
        }
    }
    if (want == activeInHierarchy_) return;
    // Stored before any hook runs: nested calls then see the new state, and the walks can tell
    // when a hook has switched it back.
    activeInHierarchy_ = want;
    if (want) {
        Activate();
    } else {
        Deactivate();
    }
}

void GameObject::Activate() {
    // Parents before children; per component Awake then OnEnable. Every step re-checks the
    // state, so a hook that deactivates or destroys the object ends the walk cleanly.
    const auto keep = control();
    // A component added by a hook is not in this copy, but it is not missed: activeInHierarchy_ is
    // already true, so AddComponent activates it directly.
    Snapshot components(components_);
    for (auto& ref : components) {
        // keep is tested first because a hook may have freed this object, and then
        // activeInHierarchy_ must not be read.
        if (!keep->alive || !activeInHierarchy_) return;
        Component* c = ref.get();
        if (c != nullptr && c->gameObject_ == this) c->RunActivate();
    }
    // Gathered after the components have run, so children created in their hooks are included.
    std::vector<Ref<GameObject>> children;
    children.reserve(transform_->children_.size());
    for (Transform* t : transform_->children_) children.emplace_back(t->gameObject());
    for (auto& ref : children) {
        if (!keep->alive || !activeInHierarchy_) return;
        GameObject* child = ref.get();
        // A child moved elsewhere by a hook is skipped. One whose own flag is off stays off, since
        // RefreshActive reads that flag first.
        if (child != nullptr && child->transform_->parent() == transform_) child->RefreshActive();
    }
}

void GameObject::Deactivate() {
    // Children first, then this object's components.
    const auto keep = control();
    std::vector<Ref<GameObject>> children;
    children.reserve(transform_->children_.size());
    for (Transform* t : transform_->children_) children.emplace_back(t->gameObject());
    for (auto& ref : children) {
        // The test is the reverse of the one in Activate: if a hook turned the object on again,
        // the rest of the switch-off is abandoned.
        if (!keep->alive || activeInHierarchy_) return;
        GameObject* child = ref.get();
        // This object's combined flag is already false, so the child switches off too. Its
        // activeSelf_ is untouched and brings it back at the next activation.
        if (child != nullptr && child->transform_->parent() == transform_) child->RefreshActive();
    }
    Snapshot components(components_);
    for (auto& ref : components) {
        if (!keep->alive || activeInHierarchy_) return;
        Component* c = ref.get();
        if (c != nullptr && c->gameObject_ == this) c->RunDeactivate();
    }
}

// ---------------------------------------------------------------------------------------------
// Components
// ---------------------------------------------------------------------------------------------

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (type.abstract()) {
        if (World* w = World::CurrentOrNull()) {
            w->Misuse("AddComponent: " + type.name() + " is abstract; add a concrete type");
        }
        return nullptr;
    }
    // Each object has exactly one transform, so a request for Transform returns the existing one
    // and a request for RectTransform converts it.
    if (type.typeIndex() == std::type_index(typeid(Transform))) return transform_;
    if (type.typeIndex() == std::type_index(typeid(RectTransform))) {
        return detail::MakeRectTransform(*this);
    }
    return AddComponent(type.Create(), &type);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, const TypeInfo* type) {
    // On this and the next refusal the unique_ptr frees whatever was passed in, so a caller that
    // gets null has nothing to clean up.
    if (component == nullptr) return nullptr;
    if (destroying_) {
        if (World* w = World::CurrentOrNull()) {
            w->Misuse("AddComponent: '" + name_ + "' is being destroyed; nothing was added");
        }
        return nullptr;
    }
    Component* c = component.get();
    // Owner, type and callbacks are filled in before activation, so the component's first hook can
    // already use them.
    c->gameObject_ = this;
    c->type_ = type;
    // Without a type record there is nothing to say which callbacks the component has, so all are
    // assumed.
    c->callbacks_ = type != nullptr ? type->callbacks() : static_cast<std::uint8_t>(kCallsAll);
    components_.push_back(std::move(component));
    // On an inactive object the hooks wait for the first Activate.
    if (activeInHierarchy_) c->RunActivate();
    return c;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    for (const auto& c : components_) {
        // Components added without a type record can never match by name. With several matches,
        // the one earliest in the list wins.
        if (c->type_ != nullptr && c->type_->IsA(typeName)) return c.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Finding
// ---------------------------------------------------------------------------------------------

namespace {
// Visits an object before its children and returns true once fn has asked to stop. An inactive
// object cuts off its whole subtree, since nothing below it can be active in the hierarchy.
template <class F>
bool WalkObjects(GameObject* object, bool includeInactive, F&& fn) {
    if (!includeInactive && !object->activeInHierarchy()) return false;
    if (fn(object)) return true;
    for (Transform* child : object->transform()->children()) {
        if (WalkObjects(child->gameObject(), includeInactive, fn)) return true;
    }
    return false;
}

template <class F>
void WalkScenes(bool includeInactive, F&& fn) {
    World* world = World::CurrentOrNull();
    if (world == nullptr) return;
    bool done = false;
    world->ForEachScene([&](const Scene& scene) {
        for (GameObject* root : scene.roots()) {
            // The return leaves only the callback for the current scene. The flag, kept outside
            // the lambda, stops the scenes that follow from being searched.
            if (done) return;
            if (WalkObjects(root, includeInactive, fn)) done = true;
        }
    });
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    // A slash marks a path such as "Root/Child", which the world resolves. This means an object
    // with a slash in its own name cannot be found by that name here.
    if (name.find('/') != std::string_view::npos) {
        World* world = World::CurrentOrNull();
        return world != nullptr ? world->FindByPath(name, false) : nullptr;
    }
    GameObject* found = nullptr;
    WalkScenes(false, [&](GameObject* o) {
        if (o->name() == name) found = o;
        return found != nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    WalkScenes(false, [&](GameObject* o) {
        if (o->CompareTag(tag)) found = o;
        return found != nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    WalkScenes(false, [&](GameObject* o) {
        if (o->CompareTag(tag)) found.push_back(o);
        // Returning false keeps the walk going, so every match is collected.
        return false;
    });
    return found;
}

namespace detail {

bool ForEachComponentBelow(const GameObject& root, bool includeInactive,
                           const std::function<bool(Component*)>& fn) {
    // The walker takes a non-const pointer, hence the cast. The root's own components are offered
    // first, and the result is true if fn stopped the walk.
    return WalkObjects(const_cast<GameObject*>(&root), includeInactive, [&](GameObject* o) {
        // This iterates the live list, not a copy, so fn must not add or remove components on the
        // object being visited.
        for (const auto& c : o->components()) {
            if (fn(c.get())) return true;
        }
        return false;
    });
}

void ForEachComponentInScenes(bool includeInactive, const std::function<bool(Component*)>& fn) {
    WalkScenes(includeInactive, [&](GameObject* o) {
        for (const auto& c : o->components()) {
            if (fn(c.get())) return true;
        }
        return false;
    });
}

const std::vector<std::unique_ptr<Component>>& ComponentsOf(const GameObject& object) {
    return object.components();
}

const std::string& NameOf(const GameObject& object) {
    return object.name();
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Destruction
// ---------------------------------------------------------------------------------------------

namespace detail {

// Works in stages over all components: every OnDisable runs before the first OnDestroy, and
// nothing is freed until the last hook and notification are done. Hooks can therefore still reach
// sibling components.
void ObjectAccess::DestroyNow(GameObject* object) {
    if (object == nullptr || object->destroying_ || !object->alive()) return;
    for (Transform* child : object->transform_->children_) {
        if (child->gameObject()->destroying_) {
            // A child's destruction hook asked to destroy its parent: finish the child first.
            World::Current().Misuse("DestroyImmediate: '" + object->name_ +
                                    "' was destroyed from inside its child's destruction; it is "
                                    "destroyed at the end of the frame instead (use Destroy)");
            World::Current().QueueDestroy(object, 0.0f);
            return;
        }
    }
    World* world = World::CurrentOrNull();
    // Set before any hook, so a repeated destroy call returns at once and AddComponent refuses to
    // add to the object.
    object->destroying_ = true;
    const auto keep = object->control();
    // Remembered because the flag is cleared on the next line. Deactivate is not used here; the
    // disable hooks are run further down.
    const bool wasActive = object->activeInHierarchy_;
    object->activeInHierarchy_ = false;

    // Children first (again if a hook added more).
    for (int pass = 0; pass < 4 && !object->transform_->children_.empty(); ++pass) {
        // Copied because each destroyed child unlinks itself from the list being read.
        std::vector<Ref<GameObject>> children;
        for (Transform* t : object->transform_->children_) children.emplace_back(t->gameObject());
        for (auto& ref : children) {
            if (GameObject* child = ref.get()) DestroyNow(child);
        }
    }
    TUG_ASSERT(object->transform_->children_.empty(),
               "children keep being added to '" + object->name_ + "' while it is destroyed");

    Snapshot components(object->components_);
    for (auto& ref : components) {
        // Marking all of them first makes DestroyImmediate on a single component return at once,
        // so a hook cannot free a sibling while the stages below are running.
        if (Component* c = ref.get()) c->destroying_ = true;
    }
    if (wasActive) {
        for (auto& ref : components) {
            Component* c = ref.get();
            if (c != nullptr && c->enabledCalled_) {
                // Cleared before the call, so OnDisable runs at most once for each OnEnable even
                // if the hook leads back here.
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
    }
    if (world != nullptr) {
        for (auto& ref : components) {
            if (Component* c = ref.get()) {
                // Done after OnDisable and before OnDestroy, so work started by a disable hook is
                // cancelled as well.
                world->routines().StopAll(c);
                world->invokes().Cancel(c);
            }
        }
    }
    for (auto& ref : components) {
        Component* c = ref.get();
        // A component that never woke, for example on an object that was never active, gets no
        // OnDestroy.
        if (c != nullptr && c->awoken_) c->OnDestroy();
    }
    if (world != nullptr) {
        for (auto& ref : components) {
            // Listeners are told while the components and the object still count as alive; they
            // are marked destroyed only after the unlinking below.
            if (Component* c = ref.get()) world->NotifyDestroyed(*c);
        }
        world->NotifyDestroyed(*object);
    }
    // Detach from the parent or the scene.
    object->transform_->UnlinkParent();
    for (auto& c : object->components_) c->MarkDestroyed();
    object->MarkDestroyed();
    // Children added by hooks after the passes above are freed with it.
    auto late = object->transform_->children_;
    // These late children get no hooks; their memory is simply released.
    for (Transform* t : late) DeleteDetached(t->gameObject());
    delete object;
}

void ObjectAccess::DestroyNow(Component* component) {
    if (component == nullptr || component->destroying_ || !component->alive()) return;
    GameObject* object = component->gameObject_;
    if (object == nullptr) return;
    // The other components and the tree links depend on the transform, so it can only go together
    // with its object.
    if (component == object->transform_) {
        World::Current().Misuse(
            "Destroy: a Transform cannot be destroyed on its own; destroy its "
            "GameObject instead");
        return;
    }
    World* world = World::CurrentOrNull();
    // Outlives the component, so it can still be asked after a hook whether the component was
    // freed.
    const auto keep = component->control();
    component->destroying_ = true;
    if (component->enabledCalled_) {
        component->enabledCalled_ = false;
        component->OnDisable();
        // The hook may have destroyed the whole object, for example with DestroyImmediate on its
        // owner. That call has then finished this component too, so touching it again would read
        // freed memory.
        if (!keep->alive) return;
    }
    if (world != nullptr) {
        world->routines().StopAll(component);
        world->invokes().Cancel(component);
    }
    if (component->awoken_) {
        component->OnDestroy();
        if (!keep->alive) return;
    }
    if (world != nullptr) world->NotifyDestroyed(*component);
    component->MarkDestroyed();
    auto& list = object->components_;
    // Looked up only now, because the hooks may have added or removed entries and shifted its
    // position.
    auto it = std::find_if(list.begin(), list.end(),
                           [component](const auto& c) { return c.get() == component; });
    // Erasing the unique_ptr frees the component. The order of the others is kept, so the
    // transform stays at index 0.
    if (it != list.end()) list.erase(it);
}

}  // namespace detail

void Destroy(Object* object, float delay) {
    if (object == nullptr || !object->alive()) return;
    World* world = World::CurrentOrNull();
    // Without a world there is no queue to wait in, so the object goes at once and the delay is
    // ignored.
    if (world == nullptr) {
        DestroyImmediate(object);
        return;
    }
    world->QueueDestroy(object, delay);
}

void DestroyImmediate(Object* object) {
    if (object == nullptr || !object->alive()) return;
    // The cast picks the overload for whole objects or for single components; any other Object is
    // reported and left alone.
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        detail::ObjectAccess::DestroyNow(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        detail::ObjectAccess::DestroyNow(c);
    } else if (World* w = World::CurrentOrNull()) {
        w->Misuse("Destroy: only GameObjects and components can be destroyed");
    }
}

void DontDestroyOnLoad(GameObject* object) {
    if (object == nullptr || !object->alive()) return;
    World& world = World::Current();
    // The whole tree moves: passing a child takes its root and all its siblings along.
    GameObject* root = object->transform()->root()->gameObject();
    Scene* from = detail::ObjectAccess::SceneOfRoot(*root);
    Scene* to = &world.persistentScene();
    // A repeated call for the same tree ends here without effect.
    if (from == to) return;
    // A tree still being built is in no list of roots, so there is nothing to move it from.
    if (from == nullptr) {
        world.Misuse("DontDestroyOnLoad: '" + root->name() + "' is not in a scene yet");
        return;
    }
    SceneAccess::MoveRoot(root, from, to);
}

void DontDestroyOnLoad(Component* component) {
    if (component != nullptr && component->alive()) DontDestroyOnLoad(component->gameObject());
}

}  // namespace tug
