/*
 * Controls the WaterEmitter on the same object. Awake looks the emitter up, enabling and disabling
 * the component show and hide its water, and Start calls Play if PlayOnAwake is set. Each use
 * checks for the emitter first, so without one the calls do nothing to the water.
 */
#include "mechanics/water/water_spawner.h"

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
    if (!Spawner)
        Log::Warning("WaterSpawner on '" + name() + "' has no WaterEmitter on its object");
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
    // Emission is stopped before the pool is set up again, and starts anew after that, so Play can
    // also be called while water is running.
    emitter->StopEmitting();
    emitter->SetupPool();
    emitter->Emit();
}

void WaterSpawner::Move(Transform* trans) {
    if (trans == nullptr) return;
    transform()->setPosition(trans->position());
}

void WaterSpawner::MoveTo(const std::string& path) {
    Transform* parent = transform()->parent();
    // The path is searched from the parent, so it can name a sibling. An object without a parent
    // finds nothing and ends in the warning.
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
