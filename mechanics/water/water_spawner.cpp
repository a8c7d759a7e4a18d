/*
 * Drives the WaterEmitter on its own object. Awake records the emitter's authored values, and Play
 * writes scaled copies of them back before it sets up the pool and pours. Scaling starts from the
 * recorded values, not the emitter's current ones, so repeated plays at one scale do not compound.
 * Enabling, disabling and destroying are passed on to the emitter, and do nothing when none was
 * found.
 */
#include "mechanics/water/water_spawner.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/water/water_emitter.h"

namespace tug {

TUG_COMPONENT(WaterSpawner, Component)

void WaterSpawner::Reflect(TypeBuilder<WaterSpawner>& t) {
    t.field("PlayOnAwake", &WaterSpawner::PlayOnAwake)
        .method("Play", &WaterSpawner::Play)
        .method("Move", &WaterSpawner::MoveTo);
}

void RegisterWaterSpawnerTypes() {
    RegisterWaterTypes();
    TUG_USE_TYPE(WaterSpawner);
}

void WaterSpawner::Awake() {
    Spawner = GetComponent<WaterEmitter>();
    if (!Spawner) {
        Log::Warning("WaterSpawner on '" + name() + "' has no WaterEmitter on its object");
        return;
    }
    const WaterEmitter& e = *Spawner;
    authoredRadius_ = e.dropRadius;
    authoredNozzle_ = e.nozzleWidth;
    authoredDensity_ = e.density;
    authoredVelocityX_ = e.initialVelocity.x;
    authoredVelocityY_ = e.initialVelocity.y;
    authored_ = true;
}

void WaterSpawner::ApplyScale(float scale) {
    WaterEmitter* e = Spawner.get();
    // The negated comparison also turns away NaN. At scale 0.5 an authored radius of 0.2 becomes
    // 0.1 and a density of 1 becomes 4, which offsets each drop having a quarter of its area.
    if (e == nullptr || !authored_ || !(scale > 0.0f) || !std::isfinite(scale)) return;
    e->dropRadius = authoredRadius_ * scale;
    e->nozzleWidth = authoredNozzle_ * scale;
    // Each drop's mass stays as authored, so the water weighs and pushes as the level expects.
    e->density = authoredDensity_ / (scale * scale);
    e->initialVelocity = {authoredVelocityX_ * scale, authoredVelocityY_ * scale};
}

void WaterSpawner::OnEnable() {
    if (WaterEmitter* emitter = Spawner.get()) emitter->ShowAll(true);
}

void WaterSpawner::OnDisable() {
    if (WaterEmitter* emitter = Spawner.get()) emitter->ShowAll(false);
}

void WaterSpawner::Start() {
    if (PlayOnAwake) Play();
}

void WaterSpawner::Play() {
    WaterEmitter* emitter = Spawner.get();
    if (emitter == nullptr) return;
    emitter->StopEmitting();
    // A mirrored object has a negative x scale, which ApplyScale would refuse, so only its size is
    // passed on.
    ApplyScale(std::fabs(transform()->lossyScale().x));
    emitter->SetupPool();
    emitter->Emit();
}

void WaterSpawner::Move(Transform* trans) {
    if (trans == nullptr) return;
    transform()->setPosition(trans->position());
}

void WaterSpawner::MoveTo(const std::string& path) {
    Transform* parent = transform()->parent();
    // A spout without a parent has nowhere to search, so it takes the warning path too.
    Transform* target = parent != nullptr ? parent->Find(path) : nullptr;
    if (target == nullptr) {
        Log::Warning("WaterSpawner.Move on '" + name() + "': no object at '" + path +
                     "' beside it; the spout stays where it is");
        return;
    }
    Move(target);
}

void WaterSpawner::OnDestroy() {
    if (WaterEmitter* emitter = Spawner.get()) emitter->SetupPool();
}

}  // namespace tug
