/*
 * Chooses the gameplay camera's viewport from the shape of the screen. Fit decides which view
 * shape to show and stores it in fittedAspect_ with the screen size it was made for; LateUpdate
 * compares that size each frame and, on a change, has Letterbox place the same shape on the new
 * screen. Only Fit changes the shape, so resizes do not add up.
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
    // Has to be read before Fit overwrites the viewport, since later fits on wider screens restore
    // it.
    if (Camera* camera = cameraGameplay.get()) authoredRect_ = camera->rect;
    Fit();
}

void CameraAuto::Fit() {
    ratio = referWidth / referHeight;
    ratio1 = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    screenWidth_ = Screen::width();
    screenHeight_ = Screen::height();
    Camera* camera = cameraGameplay.get();
    if (ratio1 >= ratio) {
        // The whole screen as authored; a resize keeps this screen's shape.
        fittedAspect_ = authoredRect_.height > 0.0f
                            ? ratio1 * authoredRect_.width / authoredRect_.height
                            : ratio1;
        if (camera != nullptr) camera->rect = authoredRect_;
        return;
    }
    if (camera == nullptr) {
        Log::Warning("CameraAuto on '" + name() + "' has no camera to fit");
        return;
    }
    fittedAspect_ = ratio;
    // With a design ratio of 0.5, a 1080 x 2400 screen (0.45) gives a band of 0.9 starting at
    // 0.05.
    const float band = ratio1 / ratio;
    camera->rect = {0.0f, (1.0f - band) * 0.5f, 1.0f, band};
}

void CameraAuto::LateUpdate() {
    if (Screen::width() == screenWidth_ && Screen::height() == screenHeight_) return;
    screenWidth_ = Screen::width();
    screenHeight_ = Screen::height();
    Letterbox();
}

void CameraAuto::Letterbox() {
    Camera* camera = cameraGameplay.get();
    // A screen without area would make the aspect meaningless, so the viewport stays as it is
    // until the size changes again.
    if (camera == nullptr || screenWidth_ <= 0 || screenHeight_ <= 0) return;
    const float aspect = static_cast<float>(screenWidth_) / static_cast<float>(screenHeight_);
    if (aspect < fittedAspect_) {
        const float band = aspect / fittedAspect_;  // bars above and below
        camera->rect = {0.0f, (1.0f - band) * 0.5f, 1.0f, band};
    } else {
        // A fitted shape of 0.5 on a square screen takes the middle half, from 0.25 to 0.75.
        const float band = fittedAspect_ / aspect;  // bars at the sides
        camera->rect = {(1.0f - band) * 0.5f, 0.0f, band, 1.0f};
    }
}

}  // namespace tug
