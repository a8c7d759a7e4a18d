/*
 * Turns the first accepted contact into one delayed scale tween, whose start and end callbacks do
 * the remaining work. The isActive flag guards the entry, and since it is also a reflected field,
 * content that sets it beforehand prevents the meal.
 */
#include "mechanics/behaviours/cow_eat_grass.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider2d.h"
#include "engine/tween/shortcuts.h"
#include "mechanics/drag/line_drawer.h"

namespace tug {

TUG_COMPONENT(CowEatGrass, Component)

void CowEatGrass::Reflect(TypeBuilder<CowEatGrass>& t) {
    t.field("Grass", &CowEatGrass::Grass)
        .field("OnTrigger", &CowEatGrass::OnTrigger)
        .field("isActive", &CowEatGrass::isActive);
}

void CowEatGrass::OnTriggerEnter2D(Collider2D* other) {
    if (other == nullptr || !other->CompareTag("Detector") || isActive) return;
    isActive = true;
    Transform* grass = Grass.get();
    if (grass == nullptr) return;
    // The callbacks run up to 2.5 s after the contact, so they keep Refs and check them before
    // use.
    Ref<CowEatGrass> self(this);
    Ref<Transform> food(grass);
    DOScale(grass, 0.0f, kEatDuration)
        .SetDelay(kEatDelay)
        .SetLink(gameObject())
        .OnStart([self] {
            if (CowEatGrass* cow = self.get()) cow->OnTrigger.Invoke();
        })
        .OnComplete([food] {
            if (Transform* eaten = food.get()) eaten->gameObject()->SetActive(false);
            LineDrawer::Get()->EnableLine(false);
        });
}

}  // namespace tug
