/*
 * Converts the pointer's screen position to a world point; the Vector2 overload calls the Vector3
 * one and drops z.
 */
#include "mechanics/drag/pointer_world.h"

#include "engine/input/input.h"
#include "engine/render/camera.h"

namespace tug::drag_detail {

bool PointerWorldPosition(Vector3& out) {
    Camera* camera = Camera::main();
    if (camera == nullptr) return false;
    out = camera->ScreenToWorldPoint(Input::mousePosition());
    return true;
}

bool PointerWorldPosition(Vector2& out) {
    Vector3 world;
    if (!PointerWorldPosition(world)) return false;
    out = world.xy();
    return true;
}

}  // namespace tug::drag_detail
