/*
 * Keeps a shared list of enabled cameras and converts points between screen, viewport and world
 * space. Each conversion builds a new OrthoProjection from the transform, orthographicSize, rect
 * and current Screen size, so a moved camera or a resize takes effect on the next call. OnEnable
 * and OnDisable maintain the list that main() and allCameras() read.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"

namespace tug {
namespace {

// Initialising this constant is what registers the names; its value carries no further meaning.
const bool kClearFlagNames =
    EnumNames<CameraClearFlags>::Register({{"Skybox", CameraClearFlags::Skybox},
                                           {"SolidColor", CameraClearFlags::SolidColor},
                                           {"Depth", CameraClearFlags::Depth},
                                           {"Nothing", CameraClearFlags::Nothing}});

std::vector<Camera*>& Registry() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::vector<Camera*> cameras;
    return cameras;
}

}  // namespace

TUG_COMPONENT(Camera, Component)

void Camera::Reflect(TypeBuilder<Camera>& t) {
    (void)kClearFlagNames;
    t.field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("clearFlags", &Camera::clearFlags)
        .field("rect", &Camera::rect)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask);
}

Camera::Camera() = default;

Camera::~Camera() {
    // Covers a camera destroyed without OnDisable, which would otherwise leave a dangling pointer
    // in the list.
    if (listed_) {
        auto& all = Registry();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
}

Camera* Camera::main() {
    for (Camera* camera : Registry()) {
        // With several tagged cameras the one enabled earliest wins; disabling and re-enabling it
        // moves it to the back.
        if (camera->CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
    return Registry();
}

OrthoProjection Camera::Projection(int screenWidth, int screenHeight) const {
    OrthoProjection p;
    // Without a transform the projection keeps its default position and rotation.
    if (const Transform* t = transform()) {
        p.position = t->position();
        p.rotation = t->rotation();
    }
    p.orthographicSize = orthographicSize;
    p.viewport = rect;
    p.screenWidth = screenWidth;
    p.screenHeight = screenHeight;
    return p;
}

OrthoProjection Camera::Projection() const {
    return Projection(Screen::width(), Screen::height());
}

int Camera::pixelWidth() const {
    // Adding a half rounds to the nearest pixel: 269.6 gives 270, where a bare cast gives 269.
    return static_cast<int>(pixelRect().width + 0.5f);
}

int Camera::pixelHeight() const {
    return static_cast<int>(pixelRect().height + 0.5f);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return Projection().ScreenToWorldPoint(screen);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return Projection().WorldToScreenPoint(world);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    return Projection().ScreenToViewportPoint(screen);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    return Projection().ViewportToScreenPoint(viewport);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    return Projection().WorldToViewportPoint(world);
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    return Projection().ViewportToWorldPoint(viewport);
}

void Camera::OnEnable() {
    // A repeated call must not list the camera twice, or loops over allCameras() would visit it
    // twice.
    if (listed_) return;
    Registry().push_back(this);
    listed_ = true;
}

void Camera::OnDisable() {
    if (!listed_) return;
    auto& all = Registry();
    // Keeps the others in order but shifts them, so do not disable cameras while iterating over
    // allCameras().
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    listed_ = false;
}

}  // namespace tug
