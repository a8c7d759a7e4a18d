/*
 * Measures the view by mapping three screen corners to world points and halving the distances
 * between them.
 */
#include "mechanics/fitting/visible_area.h"

#include "engine/platform/screen.h"
#include "engine/render/camera.h"

namespace tug::fitting_detail {

bool VisibleHalfExtents(Vector2& out) {
    Camera* camera = Camera::main();
    if (camera == nullptr) return false;
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    const Vector3 origin = camera->ScreenToWorldPoint({0.0f, 0.0f, 0.0f});
    const Vector3 right = camera->ScreenToWorldPoint({width, 0.0f, 0.0f});
    const Vector3 top = camera->ScreenToWorldPoint({0.0f, height, 0.0f});
    // Distances, unlike differences of x and y, do not change when the camera is moved or rolled.
    out = {Vector3::Distance(origin, right) * 0.5f, Vector3::Distance(origin, top) * 0.5f};
    return true;
}

}  // namespace tug::fitting_detail
