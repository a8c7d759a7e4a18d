#pragma once
// Effect and EffectManager: the two pooled visual effects of the game.
//
//   EffectManager::Get()->SpawnVibrateEffect({x, y});   // 20 ms vibration, effect for 1.2 s
//   EffectManager::Get()->SpawnFireworkEffect();        // fireworks for 5.2 s
//   EffectManager::Get()->SpawnImpactEffect({x, y});    // a puff where something hit
//
// An Effect instance sends itself back to the PoolManager `despawnTime` seconds (game time)
// after Play, through the timed call of its method "Despawn".
#include <memory>
#include <string>

#include "app/mono_singleton.h"
#include "effects/pooling/object_pool.h"
#include "effects/pooling/prefab.h"
#include "engine/audio/audio_clip.h"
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
    static constexpr float kImpactEffectTime = 0.6f;
    /// World position of the fireworks.
    static constexpr Vector3 kFireworkPosition{-3.2f, -5.2f, 0.0f};

    Prefab VibrateEffect;
    Prefab FireworkEffect;
    /// The puff of dust where something hits (none: no puff).
    Prefab ImpactEffect;
    /// The clip file played with the vibrate effect, where a joint snaps (empty: silent). Loaded
    /// the first time it plays, so scenes without the game's sounds can still hold the manager.
    std::string BreakSound;

    /// Vibrates 20 ms (unless vibration is off in the settings), plays BreakSound and shows the
    /// vibrate effect at `position` for 1.2 s. Returns the instance, or none.
    Transform* SpawnVibrateEffect(Vector2 position);
    /// Shows the fireworks for 5.2 s. Returns the instance, or none.
    Transform* SpawnFireworkEffect();
    /// Shows the impact puff at `position` for 0.6 s. Returns the instance, or none.
    Transform* SpawnImpactEffect(Vector2 position);

    static void Reflect(TypeBuilder<EffectManager>& t);

  private:
    Transform* SpawnEffect(const Prefab& prefab, Vector3 position, float time);
    void PlayBreakSound();

    std::shared_ptr<AudioClip> breakClip_;
};

}  // namespace tug
