#pragma once
// PoolManager: the game's spawning service over two object pools.
//
//   Transform* fx = PoolManager::Get()->SpawnObject(prefab, position, rotation, parent);
//   PoolManager::Get()->DespawnObject(fx);
//   PoolElement* e = PoolManager::Get()->SpawnPoolElement(PoolType::FireWork);
//
// Every spawn goes through poolDestroy except SpawnDontDestroy, which uses poolDontDestroy.
// A spawn without a template writes "[error]Cant spawn, Missing prefab" and gives none; after a
// successful spawn the instance's PoolElement (if it has one) knows its pool. Despawning an
// object that poolDestroy did not spawn only deactivates it where it is.
#include <memory>

#include "app/mono_singleton.h"
#include "effects/pooling/object_pool.h"
#include "effects/pooling/pool_asset.h"
#include "effects/pooling/prefab.h"

namespace tug {

class PoolElement;

class PoolManager : public MonoSingleton<PoolManager> {
  public:
    /// Templates by pool type.
    std::shared_ptr<PoolAsset> poolAsset;
    /// The pool of every spawn and despawn but SpawnDontDestroy.
    Ref<ObjectPool> poolDestroy;
    /// The pool of SpawnDontDestroy.
    Ref<ObjectPool> poolDontDestroy;

    Transform* SpawnObject(const Prefab& prefab);
    /// At a world position and rotation.
    Transform* SpawnObject(const Prefab& prefab, Vector3 position, Quaternion rotation);
    /// At a world position and rotation, under `parent`.
    Transform* SpawnObject(const Prefab& prefab, Vector3 position, Quaternion rotation,
                           Transform* parent);
    /// The template of `poolType` in the pool asset.
    Transform* SpawnObject(PoolType poolType);
    Transform* SpawnObject(PoolType poolType, Vector3 position, Quaternion rotation,
                           Transform* parent);
    /// SpawnObject(poolType), then the instance's PoolElement (none when either is missing).
    PoolElement* SpawnPoolElement(PoolType poolType);
    PoolElement* SpawnPoolElement(PoolType poolType, Vector3 position, Quaternion rotation,
                                  Transform* parent);
    /// Spawns through poolDontDestroy.
    Transform* SpawnDontDestroy(const Prefab& prefab);

    /// Sends `clone` back to poolDestroy (under its transform, keeping the world position) when
    /// that pool spawned it; otherwise only deactivates it, if it still exists.
    void DespawnObject(Transform* clone);
    /// Despawns every instance of poolDestroy.
    void DeSpawnAll();

    static void Reflect(TypeBuilder<PoolManager>& t);

  private:
    Transform* Spawn(ObjectPool* pool, const Prefab& prefab, const SpawnPlacement& placement);
    Prefab TemplateOf(PoolType poolType) const;
    /// The pool in `slot`; one of the manager's own, after one warning, when it is not set.
    ObjectPool* PoolIn(Ref<ObjectPool>& slot, const char* name, bool persistent);
};

}  // namespace tug
