/*
 * Lets a pooled object send itself back, at once or after a delay. With a pool on record the
 * return goes through PoolManager, and the pool calls OnPoolDespawned on the way; without one the
 * object is destroyed. These paths share a single pending timer, and each cancels it first.
 */
#include "effects/pooling/pool_element.h"

#include <exception>

#include "effects/pooling/pool_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/particles/particle_system.h"

namespace tug {

// ---- PoolElement ----

TUG_COMPONENT(PoolElement, Component)

void PoolElement::Reflect(TypeBuilder<PoolElement>& t) {
    // `pool` is set by the manager, never in data.
    t.method("DespawnSelf", [](PoolElement& e) { e.DespawnSelf(); });
}

void PoolElement::SetPosition(Vector3 position) {
    transform()->setPosition(position);
}

void PoolElement::SetRotation(Quaternion rotation) {
    transform()->setRotation(rotation);
}

void PoolElement::SetScale(Vector3 scale) {
    transform()->setLocalScale(scale);
}

void PoolElement::SetEulerAngles(Vector3 euler) {
    transform()->setEulerAngles(euler);
}

void PoolElement::DespawnSelf() {
    pendingDespawn_.Kill();
    try {
        if (pool) {
            PoolManager::Get()->DespawnObject(transform());
        } else {
            Destroy(gameObject());
        }
    } catch (const std::exception& e) {
        Log::Errorf("PoolElement: '{}' could not be despawned: {}", name(), e.what());
    }
}

void PoolElement::DespawnSelf(float delay) {
    pendingDespawn_.Kill();
    // The negated test also catches NaN, which despawns at once just as 0 or -1 does.
    if (!(delay > 0.0f)) {
        DespawnSelf();
        return;
    }
    // The callback holds a Ref, which is empty once the element is destroyed, so a late call does
    // nothing.
    Ref<PoolElement> self = this;
    pendingDespawn_ = DOVirtual::DelayedCall(
                          delay,
                          [self] {
                              if (self) self->DespawnSelf();
                          },
                          true)
                          .SetLink(this);
}

void PoolElement::OnPoolDespawned() {
    // Covers despawns that did not start in DespawnSelf, such as DespawnAll. Otherwise a 2 s timer
    // on an instance put away after 1 s and reused at 1.5 s could send it back half a second into
    // its new use.
    pendingDespawn_.Kill();
    OnDespawned();
}

// ---- AutoDespawn ----

TUG_COMPONENT(AutoDespawn, PoolElement)

void AutoDespawn::Reflect(TypeBuilder<AutoDespawn>& t) {
    t.field("timeLife", &AutoDespawn::timeLife);
}

// ---- ColoredParticleSystem ----

TUG_COMPONENT(ColoredParticleSystem, PoolElement)

void ColoredParticleSystem::Reflect(TypeBuilder<ColoredParticleSystem>& t) {
    t.field("splash_PSList", &ColoredParticleSystem::splash_PSList);
}

void ColoredParticleSystem::SetColor(Color inputColor) {
    for (const Ref<ParticleSystem>& ps : splash_PSList) {
        if (ps) ps->main.startColor = MinMaxGradient(inputColor);
    }
}

}  // namespace tug
