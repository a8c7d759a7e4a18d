#pragma once
// ObjectPool: keeps inactive instances of prefabs for reuse instead of creating and destroying
// them each time.
//
//   Transform* spark = pool->Spawn(prefab, {.position = at, .parent = holder});
//   ...
//   pool->Despawn(spark);   // deactivated and kept under the pool's own transform
//
// Spawn hands out an idle instance of the prefab when there is one, else a new one. Either way
// the instance comes back in the state the prefab describes: a reused instance is reset from a
// pristine copy kept inactive under the pool (every registered field, the children's poses and
// active flags, the components' enabled flags), then placed, then activated, so its OnEnable runs
// on a clean object. Components implementing Poolable hear of each spawn and despawn.
//
// The pool holds its instances by Ref: an instance destroyed while spawned or idle is simply
// forgotten. With dontDestroyOnLoad set, an instance spawned without a parent becomes a root of
// the persistent scene and survives scene changes; despawned, it comes back under the pool.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "effects/pooling/prefab.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"

namespace tug {

class GameObject;
class Transform;

/// Hooks for components of pooled instances; ObjectPool calls them on every component of the
/// instance's tree that implements them.
class Poolable {
  public:
    virtual ~Poolable() = default;
    /// After the instance was placed and activated.
    virtual void OnPoolSpawned() {}
    /// Before the instance is deactivated and put away.
    virtual void OnPoolDespawned() {}
};

/// Where a spawned instance goes. Unset position and rotation keep the prefab's own (local) ones.
struct SpawnPlacement {
    std::optional<Vector3> position;     ///< world position
    std::optional<Quaternion> rotation;  ///< world rotation
    /// Null: under the pool's own transform (a persistent root for a dontDestroyOnLoad pool).
    Transform* parent = nullptr;
};

class ObjectPool : public Component {
  public:
    struct Preload {
        Prefab prefab;
        int count = 0;
    };

    /// Instances spawned without a parent go to the persistent scene.
    bool dontDestroyOnLoad = false;
    /// Idle instances kept per prefab; more are destroyed as they come back (0: no limit).
    int maxIdlePerPrefab = 0;
    /// Instances made, inactive, when the pool starts.
    std::vector<Preload> preload;

    /// An active instance of `prefab`, placed as asked; null for an empty prefab. `beforeActivate`
    /// runs on the placed, still inactive instance, once it counts as spawned.
    Transform* Spawn(const Prefab& prefab, const SpawnPlacement& placement = {},
                     const std::function<void(Transform*)>& beforeActivate = {});
    /// True while `instance` is out: spawned by this pool and not despawned since.
    bool IsSpawned(const Transform* instance) const;
    /// Deactivates `instance`, moves it under the pool's transform (keeping its world pose) and
    /// keeps it for reuse. False, doing nothing, when this pool did not spawn it.
    bool Despawn(Transform* instance);
    /// Despawns every instance that is out.
    void DespawnAll();
    /// Makes `count` idle instances of `prefab` now.
    void Prewarm(const Prefab& prefab, int count);

    /// Instances out now.
    int spawnedCount() const;
    /// Idle instances of `prefab` ready for reuse.
    int idleCount(const Prefab& prefab) const;

    static void Reflect(TypeBuilder<ObjectPool>& t);

  protected:
    void Start() override;

  private:
    struct Kind {
        Prefab prefab;
        Ref<GameObject> pristine;  // the copy instances are reset from (a template's own build)
        std::deque<Ref<GameObject>> idle;
    };
    struct Out {
        Ref<GameObject> instance;
        const void* kind = nullptr;
    };

    Kind& KindOf(const Prefab& prefab);
    /// The inactive holder of the pristine copies, made on first use.
    Transform* Pristines();
    GameObject* Source(Kind& kind);
    GameObject* MakeIdle(Kind& kind);
    void Prune();

    std::unordered_map<const void*, Kind> kinds_;
    std::unordered_map<std::uint64_t, Out> out_;
    Ref<GameObject> pristines_;
    std::size_t pruneAt_ = 64;
};

/// Puts `instance`'s tree back into the state of `pristine` (same shape): registered fields,
/// enabled flags, tags and layers everywhere; poses and active flags below the root; the root's
/// local scale. References inside the pristine tree are pointed into the instance's tree.
void ResetFromPristine(const GameObject& pristine, GameObject& instance);

template <>
struct FieldCodec<ObjectPool::Preload> {
    static void Read(const nlohmann::json& j, ObjectPool::Preload& out, LoadContext& ctx);
    static void Clone(ObjectPool::Preload& out, const ObjectPool::Preload& source,
                      const CloneContext& ctx);
};

}  // namespace tug
