/*
 * Builds a copy of a template under this object, places it, and optionally tweens its scale up.
 */
#include "mechanics/behaviours/spawn.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/tween/shortcuts.h"

namespace tug {

TUG_COMPONENT(Spawn, Component)

void Spawn::Reflect(TypeBuilder<Spawn>& t) {
    t.field("Prefab", &Spawn::Prefab)
        .field("IsScale", &Spawn::IsScale)
        .method("Active", &Spawn::Active);
}

void Spawn::Active() {
    if (!Prefab) {
        Log::Warning("Spawn on '" + name() + "' has no Prefab to build");
        return;
    }
    GameObject* made = Instantiate(*Prefab, transform());
    if (made == nullptr) return;
    Transform* placed = made->transform();
    // Replaces whatever position and rotation the copy came with.
    placed->setPosition(transform()->position());
    placed->setRotation(Quaternion::identity());
    if (IsScale) {
        // Only x and y start at 0.2; z starts at 0. Without IsScale the copy keeps the scale it
        // was built with.
        placed->setLocalScale({kStartScale, kStartScale, 0.0f});
        DOScale(placed, 1.0f, kGrowDuration);
    }
}

}  // namespace tug
