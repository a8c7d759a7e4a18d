#pragma once
// PoolElement: the base of pooled components. It knows the pool that spawned its object and
// sends the object back (or destroys it when no pool spawned it).
//
// AutoDespawn sends its object back timeLife seconds after every enable (every spawn);
// ColoredParticleSystem recolours a list of particle systems at once.
#include <vector>

#include "effects/pooling/object_pool.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace tug {

class ParticleSystem;

class PoolElement : public Component, public Poolable {
  public:
    /// The pool that spawned this instance, or none.
    Ref<ObjectPool> pool;

    /// After the pool placed and activated the instance.
    virtual void OnSpawned() {}
    /// Before the pool puts the instance away.
    virtual void OnDespawned() {}
    /// World position.
    virtual void SetPosition(Vector3 position);
    /// World rotation.
    virtual void SetRotation(Quaternion rotation);
    /// Local scale.
    virtual void SetScale(Vector3 scale);
    /// World Euler angles, degrees.
    virtual void SetEulerAngles(Vector3 euler);

    void AssignSelf(ObjectPool* owner) { pool = owner; }
    /// Back to the pool through the PoolManager when a pool spawned it; destroyed otherwise.
    /// Failures are written to the log and go no further.
    void DespawnSelf();
    /// The same after `delay` seconds of unscaled time (at once when `delay` is 0 or less).
    /// A newer call replaces a pending one, and despawning cancels it.
    void DespawnSelf(float delay);

    static void Reflect(TypeBuilder<PoolElement>& t);

  private:
    void OnPoolSpawned() final { OnSpawned(); }
    void OnPoolDespawned() final;

    Tween pendingDespawn_;
};

class AutoDespawn : public PoolElement {
  public:
    /// Seconds an instance stays out after each enable.
    float timeLife = 0.2f;

    static void Reflect(TypeBuilder<AutoDespawn>& t);

  protected:
    void OnEnable() override { DespawnSelf(timeLife); }
};

class ColoredParticleSystem : public PoolElement {
  public:
    std::vector<Ref<ParticleSystem>> splash_PSList;

    /// Every listed system's start colour becomes `inputColor` (a constant colour).
    void SetColor(Color inputColor);

    static void Reflect(TypeBuilder<ColoredParticleSystem>& t);
};

}  // namespace tug
