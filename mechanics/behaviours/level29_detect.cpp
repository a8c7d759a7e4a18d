/*
 * Turns a trigger entry into a chain of timed steps, each started by the callback of the one
 * before: OnTriggerEnter2D shrinks the object, Reached starts the water, Drain removes the plug.
 * The callbacks hold Refs, because the detector may be gone by the time they run. `arrived_` is
 * only ever added to, so a collider that has started a chain here does not start another, even
 * after its chain has ended.
 */
#include "mechanics/behaviours/level29_detect.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider2d.h"
#include "engine/tween/shortcuts.h"
#include "mechanics/drag/line_drawer.h"

namespace tug {

TUG_COMPONENT(Level29Detect, Component)

void Level29Detect::Reflect(TypeBuilder<Level29Detect>& t) {
    t.field("WaterSound", &Level29Detect::WaterSound)
        .field("OnDone", &Level29Detect::OnDone)
        .field("transform2", &Level29Detect::transform2)
        .field("waterSpawner", &Level29Detect::waterSpawner)
        .field("waterSpawner2", &Level29Detect::waterSpawner2);
}

void Level29Detect::OnTriggerEnter2D(Collider2D* other) {
    if (other == nullptr || !other->CompareTag("Detector") || Running(other)) return;
    // Recorded before the tween starts, so an entry reported during the shrink already finds the
    // collider in the list.
    arrived_.emplace_back(other);
    Ref<Level29Detect> self(this);
    // If the shrinking object is destroyed first, Reached gets null and skips only the
    // deactivation.
    Ref<Transform> arrived(other->transform());
    DOScale(other->transform(), 0.0f, kShrinkDuration)
        .SetDelay(kShrinkDelay)
        .OnComplete([self, arrived] {
            if (Level29Detect* detector = self.get()) detector->Reached(arrived.get());
        });
}

bool Level29Detect::Running(const Collider2D* collider) const {
    return std::any_of(arrived_.begin(), arrived_.end(),
                       [collider](const Ref<Collider2D>& c) { return c.get() == collider; });
}

void Level29Detect::Reached(Transform* arrived) {
    if (PlaySound* sound = WaterSound.get()) sound->Play();
    if (arrived != nullptr) arrived->gameObject()->SetActive(false);
    LineDrawer::Get()->EnableLine(false);
    if (WaterSpawner* first = waterSpawner.get()) first->Play();
    if (Transform* plug = transform2.get()) plug->gameObject()->SetActive(true);
    Ref<Level29Detect> self(this);
    DOVirtual::DelayedCall(kSecondStreamDelay, [self] {
        if (Level29Detect* detector = self.get()) detector->Drain();
    }).SetLink(gameObject());
}

void Level29Detect::Drain() {
    Ref<Level29Detect> self(this);
    // OnDone hangs on the plug's tween: with no `transform2` the second stream still pours, but
    // OnDone is not raised.
    if (Transform* plug = transform2.get()) {
        DOScale(plug, 0.0f, kPlugShrinkDuration).OnComplete([self] {
            if (Level29Detect* detector = self.get()) detector->OnDone.Invoke();
        });
    }
    if (WaterSpawner* second = waterSpawner2.get()) second->Play();
}

}  // namespace tug
