#pragma once
// The developer overlays' key (F3 in the window) steps through them one at a time: the frame
// rate, then the render statistics, then neither. Both show the frame time, so one is enough.
#include "engine/core/game_object.h"

namespace tug {

/// Which overlay the object carrying both shows now.
enum class OverlayShown { None, FrameRate, RenderStats };

/// What `overlays` (an object with an FPSDisplay and a RenderStatsScript) shows now.
OverlayShown ShownOverlay(const GameObject& overlays);

/// Moves `overlays` on to the next of: the frame rate, the render statistics, neither.
void CycleOverlays(GameObject& overlays);

}  // namespace tug
