#pragma once
// The pooling module's component types and the loader of pool assets.

namespace tug {

/// Keeps the registrations of ObjectPool, PoolManager, PoolElement, AutoDespawn,
/// ColoredParticleSystem, Effect and EffectManager, and lets fields name pool assets by path
/// ("pools/PoolAsset"). Also registers the particle types the effect templates use. Call once
/// at start-up, before content is loaded.
void RegisterPoolingTypes();

}  // namespace tug
