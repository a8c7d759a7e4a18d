#pragma once

namespace tug {
/// Links in the screen-fitting components (BackgroundFiller, Environment, CameraAuto,
/// CanvasAutoScale) so that content can name them.
void RegisterFittingTypes();
}  // namespace tug
