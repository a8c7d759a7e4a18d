/*
 * Tests each new press against a circle in world space, leaving the frame early when there is no
 * press or no world position.
 */
#include "mechanics/behaviours/first_step.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "mechanics/drag/pointer_world.h"

namespace tug {

TUG_COMPONENT(FirstStep, Component)

void FirstStep::Update() {
    if (!Input::GetMouseButtonDown(0)) return;
    Vector2 pointer;
    if (!drag_detail::PointerWorldPosition(pointer)) return;
    const Transform* self = transform();
    // A mirrored object still gets a positive radius: x scale -3 gives 1.5.
    const float radius = std::fabs(self->lossyScale().x) * 0.5f;
    if ((pointer - self->position().xy()).magnitude() <= radius) Destroy(gameObject());
}

}  // namespace tug
