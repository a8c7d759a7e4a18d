/*
 * Registers two component types that add no behaviour of their own.
 */
#include "mechanics/behaviours/markers.h"

#include "engine/core/reflect.h"

namespace tug {

TUG_COMPONENT(MoveTransform, Component)
TUG_COMPONENT(TestOnMouse, Component)

}  // namespace tug
