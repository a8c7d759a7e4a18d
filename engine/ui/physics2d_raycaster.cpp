/*
 * Registers the raycaster component and reflects its layer mask as "eventMask".
 */
#include "engine/ui/physics2d_raycaster.h"

namespace tug {

TUG_COMPONENT(Physics2DRaycaster, Component)

void Physics2DRaycaster::Reflect(TypeBuilder<Physics2DRaycaster>& t) {
    t.field("eventMask", &Physics2DRaycaster::eventMask);
}

}  // namespace tug
