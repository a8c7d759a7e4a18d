/*
 * Registers the axis names and references the four drag component types, so one call covers them
 * all.
 */
#include "mechanics/drag/drag_types.h"

#include "engine/core/reflect.h"
#include "mechanics/drag/rotate_by_drag.h"

namespace tug {
void RegisterMechanicsDragTypes() {
    RegisterAxisNames();
    TUG_USE_TYPE(DraggableObject);
    TUG_USE_TYPE(DraggableObjectNoReback);
    TUG_USE_TYPE(LineDrawer);
    TUG_USE_TYPE(RotateByDrag);
}
}  // namespace tug
