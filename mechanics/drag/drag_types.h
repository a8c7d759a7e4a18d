#pragma once

namespace tug {
/// Links in the drag components (DraggableObject, DraggableObjectNoReback, LineDrawer,
/// RotateByDrag) so that content can name them.
void RegisterMechanicsDragTypes();
}  // namespace tug
