/*
 * Shows short-lived visual effects taken from the shared object pool and returns each one by a
 * timer. The manager's public spawn calls pick a prefab, a place and a lifetime, and all pass
 * through SpawnEffect, which starts the countdown on the new instance. When the countdown ends,
 * the instance hands its own transform back to PoolManager.
 */
#include "effects/pooling/effect.h"

#include "audio/sound_manager.h"
#include "effects/pooling/pool_manager.h"
#include "engine/core/field_codec.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/os/os.h"
#include "game/setting_data.h"

namespace tug {

// ---- Effect ----

TUG_COMPONENT(Effect, Component)

void Effect::Reflect(TypeBuilder<Effect>& t) {
    t.method("Despawn", &Effect::Despawn).method("Play", &Effect::Play);
}

void Effect::Play(float despawnTime) {
    // With the old call cancelled, Play(1.2) followed 1.0 s later by Play(5.2) despawns at 6.2 s,
    // not at 1.2 s.
    CancelInvoke("Despawn");
    Invoke("Despawn", despawnTime);
}

void Effect::Despawn() {
    PoolManager::Get()->DespawnObject(transform());
}

void Effect::OnPoolDespawned() {
    CancelInvoke("Despawn");
}

// ---- EffectManager ----

TUG_COMPONENT(EffectManager, Component)

void EffectManager::Reflect(TypeBuilder<EffectManager>& t) {
    t.field("VibrateEffect", &EffectManager::VibrateEffect)
        .field("FireworkEffect", &EffectManager::FireworkEffect)
        .field("ImpactEffect", &EffectManager::ImpactEffect)
        .field("BreakSound", &EffectManager::BreakSound)
        .method("SpawnFireworkEffect", [](EffectManager& m) { m.SpawnFireworkEffect(); });
}

Transform* EffectManager::SpawnEffect(const Prefab& prefab, Vector3 position, float time) {
    Transform* instance =
        PoolManager::Get()->SpawnObject(prefab, position, Quaternion::identity(), transform());
    if (instance == nullptr) return nullptr;
    // An instance without an Effect is still returned, but no timer is started here, so it stays
    // out until something else despawns it.
    if (auto* effect = instance->GetComponent<Effect>()) effect->Play(time);
    return instance;
}

Transform* EffectManager::SpawnVibrateEffect(Vector2 position) {
    // The setting gates only the device vibration; sound and visual follow either way.
    if (SettingData::Get(SETTING::VIBRATE)) Os::vibration().Vibrate(kVibrationMs, -1, false);
    PlayBreakSound();
    return SpawnEffect(VibrateEffect, {position.x, position.y, 0.0f}, kVibrateEffectTime);
}

void EffectManager::PlayBreakSound() {
    if (BreakSound.empty()) return;
    if (!breakClip_ && AssetResolver<AudioClip>::available()) {
        std::string error;
        breakClip_ = AssetResolver<AudioClip>::Resolve(BreakSound, error);
        if (!breakClip_) {
            Log::Error("EffectManager: cannot load BreakSound '" + BreakSound + "': " + error);
            // Clearing the name makes later calls stop at the empty check, so a bad file is tried
            // and logged once. With no resolver available the name is kept, and a later call tries
            // again.
            BreakSound.clear();
        }
    }
    if (breakClip_) SoundManager::Get()->PlaySfxRewind(breakClip_);
}

Transform* EffectManager::SpawnFireworkEffect() {
    return SpawnEffect(FireworkEffect, kFireworkPosition, kFireworkEffectTime);
}

Transform* EffectManager::SpawnImpactEffect(Vector2 position) {
    // A level without the template simply has no puffs (SpawnObject would log a missing one).
    if (!ImpactEffect) return nullptr;
    return SpawnEffect(ImpactEffect, {position.x, position.y, 0.0f}, kImpactEffectTime);
}

}  // namespace tug
