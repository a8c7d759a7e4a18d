/*
 * Routes spawn and despawn requests to two object pools. The public spawn calls look up a prefab
 * where they are given a pool type, get a pool from PoolIn and meet in the private Spawn, which
 * records that pool on the instance's PoolElement. That record later makes DespawnSelf come back
 * through DespawnObject instead of destroying the object. Despawning looks only at poolDestroy and
 * never creates a pool.
 */
#include "effects/pooling/pool_manager.h"

#include "effects/pooling/pool_element.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"

namespace tug {

TUG_COMPONENT(PoolManager, Component)

void PoolManager::Reflect(TypeBuilder<PoolManager>& t) {
    t.field("poolAsset", &PoolManager::poolAsset)
        .field("poolDestroy", &PoolManager::poolDestroy)
        .field("poolDontDestroy", &PoolManager::poolDontDestroy)
        .method("DeSpawnAll", &PoolManager::DeSpawnAll);
}

ObjectPool* PoolManager::PoolIn(Ref<ObjectPool>& slot, const char* name, bool persistent) {
    if (slot) return slot.get();
    Log::Warningf("PoolManager: {} is not set; a pool of the manager's own is used", name);
    GameObject* holder = GameObject::Create(std::string("[") + name + "]", transform());
    auto* pool = holder->AddComponent<ObjectPool>();
    pool->dontDestroyOnLoad = persistent;
    // `slot` refers to the manager's own field, so the next call returns at the first line without
    // a warning. Should this pool be destroyed, the slot is empty again and another is made.
    slot = pool;
    return pool;
}

Transform* PoolManager::Spawn(ObjectPool* pool, const Prefab& prefab,
                              const SpawnPlacement& placement) {
    if (!prefab) {
        Log::Error("[error]Cant spawn, Missing prefab");
        return nullptr;
    }
    // With an AutoDespawn whose timeLife is 0, activation calls DespawnSelf while pool->Spawn is
    // still running; without a pool on record by then, the object would be destroyed.
    auto assign = [pool](Transform* instance) {
        if (auto* element = instance->GetComponent<PoolElement>()) element->AssignSelf(pool);
    };
    Transform* instance = pool->Spawn(prefab, placement, assign);
    // Recorded before activation (so an element that despawns itself on enable finds its pool)
    // and again after, as the pool of the instance that was handed out.
    if (instance != nullptr) assign(instance);
    return instance;
}

Transform* PoolManager::SpawnObject(const Prefab& prefab) {
    return Spawn(PoolIn(poolDestroy, "poolDestroy", false), prefab, {});
}

Transform* PoolManager::SpawnObject(const Prefab& prefab, Vector3 position, Quaternion rotation) {
    return Spawn(PoolIn(poolDestroy, "poolDestroy", false), prefab,
                 {.position = position, .rotation = rotation});
}

Transform* PoolManager::SpawnObject(const Prefab& prefab, Vector3 position, Quaternion rotation,
                                    Transform* parent) {
    return Spawn(PoolIn(poolDestroy, "poolDestroy", false), prefab,
                 {.position = position, .rotation = rotation, .parent = parent});
}

Prefab PoolManager::TemplateOf(PoolType poolType) const {
    // The empty prefab goes on to Spawn, so one missing type writes two error lines: "Missing
    // Prefab of FireWork!!!", then "[error]Cant spawn, Missing prefab".
    if (!poolAsset) {
        Log::Error("Missing Prefab of " + PoolTypeName(poolType) + "!!!");
        return {};
    }
    return poolAsset->GetPoolElement(poolType);
}

Transform* PoolManager::SpawnObject(PoolType poolType) {
    return SpawnObject(TemplateOf(poolType));
}

Transform* PoolManager::SpawnObject(PoolType poolType, Vector3 position, Quaternion rotation,
                                    Transform* parent) {
    return SpawnObject(TemplateOf(poolType), position, rotation, parent);
}

PoolElement* PoolManager::SpawnPoolElement(PoolType poolType) {
    Transform* instance = SpawnObject(poolType);
    return instance != nullptr ? instance->GetComponent<PoolElement>() : nullptr;
}

PoolElement* PoolManager::SpawnPoolElement(PoolType poolType, Vector3 position, Quaternion rotation,
                                           Transform* parent) {
    Transform* instance = SpawnObject(poolType, position, rotation, parent);
    return instance != nullptr ? instance->GetComponent<PoolElement>() : nullptr;
}

Transform* PoolManager::SpawnDontDestroy(const Prefab& prefab) {
    // The `true` matters only for a pool that PoolIn makes; one already set keeps its own
    // dontDestroyOnLoad.
    return Spawn(PoolIn(poolDontDestroy, "poolDontDestroy", true), prefab, {});
}

void PoolManager::DespawnObject(Transform* clone) {
    if (clone == nullptr || !clone->alive()) return;
    if (ObjectPool* pool = poolDestroy.get(); pool != nullptr && pool->IsSpawned(clone)) {
        // The pool may destroy the instance instead of keeping it: with maxIdlePerPrefab at 2 and
        // two already idle, a third is destroyed. Hence the second alive check before reparenting.
        pool->Despawn(clone);
        // Never left under the object it was spawned for.
        if (clone->alive()) clone->SetParent(pool->transform(), true);
        return;
    }
    // A repeated despawn of the same clone also ends here, because IsSpawned is false after the
    // first.
    clone->gameObject()->SetActive(false);
}

void PoolManager::DeSpawnAll() {
    if (ObjectPool* pool = poolDestroy.get()) pool->DespawnAll();
}

}  // namespace tug
