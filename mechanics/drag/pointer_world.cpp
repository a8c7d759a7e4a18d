/*
 * Converts the pointer's screen position to world space and reads the scale of an object's level
 * for the drag components.
 */
#include "mechanics/drag/pointer_world.h"

#include <cmath>

#include "engine/core/transform.h"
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

float LevelScale(const Transform& object) {
    const Transform* parent = object.parent();
    const float scale = parent != nullptr ? std::fabs(parent->lossyScale().x) : 1.0f;
    // Callers multiply or divide by this, so zero, infinite and NaN scales become 1; a mirrored
    // parent at -0.5 gives 0.5.
    return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
}

}  // namespace tug::drag_detail
