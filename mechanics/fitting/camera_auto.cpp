/*
 * Compares the screen's aspect with a limit of 0.5 at creation and shrinks the camera's viewport
 * when the screen is narrower.
 */
#include "mechanics/fitting/camera_auto.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/platform/screen.h"

namespace tug {

TUG_COMPONENT(CameraAuto, Component)

void CameraAuto::Reflect(TypeBuilder<CameraAuto>& t) {
    t.field("cameraGameplay", &CameraAuto::cameraGameplay)
        .field("defaultOrthoSize", &CameraAuto::defaultOrthoSize)
        .field("referHeight", &CameraAuto::referHeight)
        .field("referWidth", &CameraAuto::referWidth)
        .field("ratio", &CameraAuto::ratio)
        .field("ratio1", &CameraAuto::ratio1);
}

void CameraAuto::Awake() {
    if (!cameraGameplay) cameraGameplay = GetComponent<Camera>();
    // Both ratios are overwritten here, so values loaded from content do not last.
    ratio = referWidth / referHeight;
    ratio1 = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    if (ratio1 >= 0.5f) return;
    Camera* camera = cameraGameplay.get();
    if (camera == nullptr) {
        Log::Warning("CameraAuto on '" + name() + "' has no camera to fit");
        return;
    }
    // At 1080 x 2400 with a design ratio of 0.5, the band is 0.9 and starts at 0.05, which leaves
    // 5% free above and below.
    const float band = ratio1 / ratio;
    camera->rect = {0.0f, (1.0f - band) * 0.5f, 1.0f, band};
}

}  // namespace tug
