/*
 * Keeps reusable instances per prefab and hands them out in their original state. Spawn takes an
 * idle instance and resets it from the prefab's source object, or builds a new one, then places,
 * records and activates it; Despawn reverses this and queues the instance as idle again. kinds_
 * holds the idle queue and source of each prefab, and out_ maps the id of each spawned instance to
 * its prefab key. The pool's references may go empty when objects are destroyed elsewhere, so they
 * are tested before use and swept by Prune.
 */
#include "effects/pooling/object_pool.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"

namespace tug {

// ---- reset of a reused instance ----

namespace {

struct Pair {
    const Component* from;
    Component* to;
};

/// The `nth` component of `type` on `object` (the transform excluded), or null.
Component* NthOfType(const GameObject& object, const TypeInfo* type, int nth) {
    const auto& components = object.components();
    // Index 0 is the transform, which is mapped separately.
    for (std::size_t i = 1; i < components.size(); ++i) {
        // The counter drops only when the type matches, because the right side of the test is
        // skipped otherwise.
        if (components[i]->type() == type && nth-- == 0) return components[i].get();
    }
    return nullptr;
}

// Copies the rectangle layout, and does nothing unless both transforms are RectTransforms.
void CopyRect(const Transform& from, Transform& to) {
    const auto* a = dynamic_cast<const RectTransform*>(&from);
    auto* b = dynamic_cast<RectTransform*>(&to);
    if (a == nullptr || b == nullptr) return;
    b->anchorMin = a->anchorMin;
    b->anchorMax = a->anchorMax;
    b->pivot = a->pivot;
    b->anchoredPosition = a->anchoredPosition;
    b->sizeDelta = a->sizeDelta;
}

/// Maps the pristine tree onto the instance's and puts back what is not a field.
void MapTree(const GameObject& from, GameObject& to, bool root, CloneContext& ctx,
             std::vector<Pair>& pairs) {
    ctx.Add(&from, &to);
    ctx.Add(from.transform(), to.transform());
    to.setTag(from.tag());
    to.setLayer(from.layer());
    // The root's position and rotation belong to the spawn request, so Spawn sets them; its
    // rectangle and scale are restored at the end of ResetFromPristine.
    if (!root) {
        CopyRect(*from.transform(), *to.transform());
        to.transform()->setLocalPosition(from.transform()->localPosition());
        to.transform()->setLocalRotation(from.transform()->localRotation());
        to.transform()->setLocalScale(from.transform()->localScale());
        if (to.activeSelf() != from.activeSelf()) to.SetActive(from.activeSelf());
    }
    // Components pair up by type and by their order among components of that type, so a
    // component added at run time does not shift the others.
    const auto& components = from.components();
    for (std::size_t i = 1; i < components.size(); ++i) {
        const TypeInfo* type = components[i]->type();
        if (type == nullptr) continue;
        int nth = 0;
        // Counts earlier components of the same type. With transform, A, B, A, the last one gets
        // nth 1 and pairs with the second A on the instance.
        for (std::size_t j = 1; j < i; ++j) {
            if (components[j]->type() == type) ++nth;
        }
        if (Component* match = NthOfType(to, type, nth)) {
            ctx.Add(components[i].get(), match);
            pairs.push_back({components[i].get(), match});
        }
    }
    const auto& fromChildren = from.transform()->children();
    const auto& toChildren = to.transform()->children();
    // Children pair up by index, and those beyond the shorter list are left as they are.
    // Reordering the children of an instance would therefore reset them from the wrong source.
    const std::size_t n = std::min(fromChildren.size(), toChildren.size());
    for (std::size_t i = 0; i < n; ++i) {
        MapTree(*fromChildren[i]->gameObject(), *toChildren[i]->gameObject(), false, ctx, pairs);
    }
}

}  // namespace

void ResetFromPristine(const GameObject& pristine, GameObject& instance) {
    CloneContext ctx;
    std::vector<Pair> pairs;
    MapTree(pristine, instance, true, ctx, pairs);
    // Fields once the whole tree is mapped, so references anywhere in it land in the instance.
    for (const auto& [from, to] : pairs) {
        for (const FieldInfo* field : from->type()->AllFields()) field->clone(*to, *from, ctx);
        to->setEnabled(from->enabled());
        // The materials now are the pristine's shared ones: the renderer must copy them again
        // before its own changes, or it would change the pristine's.
        if (auto* renderer = dynamic_cast<Renderer*>(to); renderer != nullptr) {
            if (auto first = renderer->sharedMaterial()) renderer->setSharedMaterial(first);
        }
    }
    CopyRect(*pristine.transform(), *instance.transform());
    instance.transform()->setLocalScale(pristine.transform()->localScale());
}

// ---- ObjectPool ----

TUG_COMPONENT(ObjectPool, Component)

void ObjectPool::Reflect(TypeBuilder<ObjectPool>& t) {
    t.field("dontDestroyOnLoad", &ObjectPool::dontDestroyOnLoad)
        .field("maxIdlePerPrefab", &ObjectPool::maxIdlePerPrefab)
        .field("preload", &ObjectPool::preload)
        .method("DespawnAll", &ObjectPool::DespawnAll);
}

void ObjectPool::Start() {
    for (const Preload& entry : preload) Prewarm(entry.prefab, entry.count);
}

// Creates the holder on first use. It is inactive, so whatever is instantiated below it stays
// inactive in the hierarchy.
Transform* ObjectPool::Pristines() {
    if (!pristines_) {
        GameObject* holder = GameObject::Create("[Pristine]", transform());
        holder->SetActive(false);
        pristines_ = holder;
    }
    return pristines_->transform();
}

// Finds the record of a prefab, creating it on first use and remembering the prefab so that Source
// can instantiate it later.
ObjectPool::Kind& ObjectPool::KindOf(const Prefab& prefab) {
    Kind& kind = kinds_[prefab.key()];
    if (!kind.prefab) kind.prefab = prefab;
    return kind;
}

// Returns the object to copy and reset from. A prefab that refers to a live scene object serves as
// its own source; otherwise one copy is instantiated under the inactive holder and kept. The
// result can be null, so callers test it.
GameObject* ObjectPool::Source(Kind& kind) {
    if (Transform* live = kind.prefab.object()) return live->gameObject();
    if (!kind.pristine) kind.pristine = kind.prefab.Instantiate(Pristines());
    return kind.pristine.get();
}

GameObject* ObjectPool::MakeIdle(Kind& kind) {
    GameObject* source = Source(kind);
    if (source == nullptr) return nullptr;
    // Built under the inactive holder, so no hook runs before the instance is placed.
    GameObject* made = Instantiate(source, Pristines());
    if (made == nullptr) return nullptr;
    // Must come before the move: once out of the inactive holder, an instance still active itself
    // could wake up under the pool.
    made->SetActive(false);
    made->transform()->SetParent(transform(), false);
    return made;
}

// Adds count instances on top of those already idle, without consulting maxIdlePerPrefab.
// Instances that cannot be made are skipped.
void ObjectPool::Prewarm(const Prefab& prefab, int count) {
    if (!prefab) return;
    Kind& kind = KindOf(prefab);
    for (int i = 0; i < count; ++i) {
        if (GameObject* made = MakeIdle(kind)) kind.idle.emplace_back(made);
    }
}

// Prepares the instance fully while it is inactive, in this order: reset, parent, position and
// rotation, record, callback, activation, pool hooks. Returns null when the prefab is empty or no
// instance can be made, or when the instance was destroyed along the way.
Transform* ObjectPool::Spawn(const Prefab& prefab, const SpawnPlacement& placement,
                             const std::function<void(Transform*)>& beforeActivate) {
    if (!prefab) return nullptr;
    if (out_.size() >= pruneAt_) Prune();
    Kind& kind = KindOf(prefab);
    GameObject* instance = nullptr;
    // Takes the longest idle instance first and throws away entries whose object has been
    // destroyed in the meantime.
    while (instance == nullptr && !kind.idle.empty()) {
        instance = kind.idle.front().get();
        kind.idle.pop_front();
    }
    if (instance != nullptr) {
        // Only a reused instance needs the reset; one from MakeIdle is a fresh copy of the source.
        if (GameObject* source = Source(kind)) ResetFromPristine(*source, *instance);
    } else {
        instance = MakeIdle(kind);
        if (instance == nullptr) return nullptr;
    }
    const GameObject* source = Source(kind);
    Transform* t = instance->transform();
    if (placement.parent != nullptr) {
        t->SetParent(placement.parent, false);
    } else if (dontDestroyOnLoad) {
        t->SetParent(nullptr, false);
        DontDestroyOnLoad(instance);
    } else {
        t->SetParent(transform(), false);
    }
    // A requested position is applied as given with setPosition; without one, the source's local
    // position is used relative to the new parent. Rotation follows the same rule.
    if (placement.position) {
        t->setPosition(*placement.position);
    } else if (source != nullptr) {
        t->setLocalPosition(source->transform()->localPosition());
    }
    if (placement.rotation) {
        t->setRotation(*placement.rotation);
    } else if (source != nullptr) {
        t->setLocalRotation(source->transform()->localRotation());
    }
    // Recorded before activation, so that code run by SetActive can already despawn the instance.
    out_[instance->instanceId()] = {instance, prefab.key()};
    Ref<GameObject> alive = instance;
    if (beforeActivate) beforeActivate(t);
    if (alive) instance->SetActive(true);
    // Activation may have destroyed or despawned the instance; in both cases the spawn hooks must
    // not run.
    if (alive && IsSpawned(t)) {
        for (Poolable* hook : instance->GetComponentsInChildren<Poolable>(true)) {
            hook->OnPoolSpawned();
        }
    }
    return alive ? t : nullptr;
}

bool ObjectPool::IsSpawned(const Transform* instance) const {
    if (instance == nullptr || !instance->alive()) return false;
    auto it = out_.find(instance->gameObject()->instanceId());
    return it != out_.end() && it->second.instance;
}

bool ObjectPool::Despawn(Transform* instance) {
    if (!IsSpawned(instance)) return false;
    GameObject* object = instance->gameObject();
    const auto it = out_.find(object->instanceId());
    const void* kindKey = it->second.kind;
    // Erased before the hooks run, so a hook that despawns the same instance again gets false and
    // does not recurse. The kind key is copied first because erasing invalidates the iterator.
    out_.erase(it);
    Ref<GameObject> alive = object;
    for (Poolable* hook : object->GetComponentsInChildren<Poolable>(true)) hook->OnPoolDespawned();
    // A hook destroyed the object, so there is nothing to queue, but the call still counts as
    // handled.
    if (!alive) return true;
    object->SetActive(false);
    instance->SetParent(transform(), true);
    auto kind = kinds_.find(kindKey);
    // A limit of 0 or less means no limit. With a limit of 5 and 5 entries idle, the returning
    // instance is destroyed.
    if (kind == kinds_.end() ||
        (maxIdlePerPrefab > 0 && static_cast<int>(kind->second.idle.size()) >= maxIdlePerPrefab)) {
        Destroy(object);
        return true;
    }
    kind->second.idle.emplace_back(object);
    return true;
}

void ObjectPool::DespawnAll() {
    // Works on a copy because Despawn erases from out_, which would break a loop over the map
    // itself.
    std::vector<Ref<GameObject>> out;
    out.reserve(out_.size());
    for (const auto& [id, entry] : out_) out.push_back(entry.instance);
    // Oldest first would need an order the map does not keep; the ids give it.
    std::sort(out.begin(), out.end(), [](const Ref<GameObject>& a, const Ref<GameObject>& b) {
        // Empty references sort first as 0, which keeps the ordering consistent.
        const std::uint64_t x = a ? a->instanceId() : 0;
        const std::uint64_t y = b ? b->instanceId() : 0;
        return x < y;
    });
    for (const Ref<GameObject>& instance : out) {
        // Tested again here, since the hooks of an earlier instance may have destroyed this one.
        if (instance) Despawn(instance->transform());
    }
    Prune();
}

int ObjectPool::spawnedCount() const {
    return static_cast<int>(
        std::count_if(out_.begin(), out_.end(), [](const auto& e) { return e.second.instance; }));
}

int ObjectPool::idleCount(const Prefab& prefab) const {
    auto it = kinds_.find(prefab.key());
    if (it == kinds_.end()) return 0;
    return static_cast<int>(std::count_if(it->second.idle.begin(), it->second.idle.end(),
                                          [](const Ref<GameObject>& g) { return g; }));
}

void ObjectPool::Prune() {
    std::erase_if(out_, [](const auto& e) { return !e.second.instance; });
    for (auto& [key, kind] : kinds_) {
        std::erase_if(kind.idle, [](const Ref<GameObject>& g) { return !g; });
    }
    // Sets the size of out_ at which Spawn sweeps next. With 100 entries left that is 200, with 10
    // it is 64, so sweeps stay rare compared with spawns.
    pruneAt_ = std::max<std::size_t>(64, out_.size() * 2);
}

void FieldCodec<ObjectPool::Preload>::Read(const nlohmann::json& j, ObjectPool::Preload& out,
                                           LoadContext& ctx) {
    if (!j.is_object())
        ctx.Fail("wrong type: expected {\"prefab\": ..., \"count\": n}" + detail::Got(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Names the current key in the context while its value is read.
        LoadContext::Scope scope(ctx, it.key());
        if (it.key() == "prefab") {
            FieldCodec<Prefab>::Read(it.value(), out.prefab, ctx);
        } else if (it.key() == "count") {
            FieldCodec<int>::Read(it.value(), out.count, ctx);
            // Checked on loading; Prewarm itself would treat a negative count like 0.
            if (out.count < 0) ctx.Fail("count must be 0 or more");
        } else {
            ctx.Fail("unknown field '" + it.key() + "' in a preload entry (prefab, count)");
        }
    }
}

void FieldCodec<ObjectPool::Preload>::Clone(ObjectPool::Preload& out,
                                            const ObjectPool::Preload& source,
                                            const CloneContext& ctx) {
    // The prefab is cloned with the context, while the count is a plain number and is simply
    // assigned.
    CloneField(out.prefab, source.prefab, ctx);
    out.count = source.count;
}

}  // namespace tug
