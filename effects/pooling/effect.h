#pragma once
// Effect and EffectManager: the two pooled visual effects of the game.
//
//   EffectManager::Get()->SpawnVibrateEffect({x, y});   // 20 ms vibration, effect for 1.2 s
//   EffectManager::Get()->SpawnFireworkEffect();        // fireworks for 5.2 s
//
// An Effect instance sends itself back to the PoolManager `despawnTime` seconds (game time)
// after Play, through the timed call of its method "Despawn".
#include "app/mono_singleton.h"
#include "effects/pooling/object_pool.h"
#include "effects/pooling/prefab.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"

namespace tug {

class Effect : public Component, public Poolable {
  public:
    /// Despawns this effect after `despawnTime` seconds of game time; a newer Play replaces the
    /// pending one.
    void Play(float despawnTime);
    /// Sends this effect back through PoolManager::DespawnObject.
    void Despawn();

    static void Reflect(TypeBuilder<Effect>& t);

  private:
    /// A despawned effect forgets its pending Despawn, so a reuse is not cut short.
    void OnPoolDespawned() override;
};

class EffectManager : public MonoSingleton<EffectManager> {
  public:
    static constexpr long kVibrationMs = 20;
    static constexpr float kVibrateEffectTime = 1.2f;
    static constexpr float kFireworkEffectTime = 5.2f;
    /// World position of the fireworks.
    static constexpr Vector3 kFireworkPosition{-3.2f, -5.2f, 0.0f};

    Prefab VibrateEffect;
    Prefab FireworkEffect;

    /// Vibrates 20 ms (unless vibration is off in the settings) and shows the vibrate effect at
    /// `position` for 1.2 s. Returns the instance, or none.
    Transform* SpawnVibrateEffect(Vector2 position);
    /// Shows the fireworks for 5.2 s. Returns the instance, or none.
    Transform* SpawnFireworkEffect();

    static void Reflect(TypeBuilder<EffectManager>& t);

  private:
    Transform* SpawnEffect(const Prefab& prefab, Vector3 position, float time);
};

}  // namespace tug
