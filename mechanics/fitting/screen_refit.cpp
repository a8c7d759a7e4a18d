#include "mechanics/fitting/screen_refit.h"

#include "engine/core/game_object.h"
#include "mechanics/fitting/background_filler.h"
#include "mechanics/fitting/camera_auto.h"
#include "mechanics/fitting/canvas_auto_scale.h"

namespace tug {

void RefitScreen() {
    // The camera first: the background and the ratio are measured through it.
    for (CameraAuto* camera : FindObjectsOfType<CameraAuto>()) camera->Fit();
    for (BackgroundFiller* background : FindObjectsOfType<BackgroundFiller>()) background->Fit();
    for (CanvasAutoScale* canvas : FindObjectsOfType<CanvasAutoScale>()) canvas->Fit();
}

}  // namespace tug
