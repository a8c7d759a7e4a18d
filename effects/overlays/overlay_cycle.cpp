/*
 * Keeps no state of its own: the current step is read back from the object's active flag and its
 * components' enabled flags, and the next step is written to those same flags.
 */
#include "effects/overlays/overlay_cycle.h"

#include "effects/overlays/overlay_components.h"

namespace tug {

OverlayShown ShownOverlay(const GameObject& overlays) {
    if (!overlays.activeSelf()) return OverlayShown::None;
    const auto* fps = overlays.GetComponent<FPSDisplay>();
    const auto* stats = overlays.GetComponent<RenderStatsScript>();
    // Tested first, so if both components are enabled this reads as FrameRate and the next cycle
    // leaves only the statistics on.
    if (fps != nullptr && fps->enabled()) return OverlayShown::FrameRate;
    if (stats != nullptr && stats->enabled()) return OverlayShown::RenderStats;
    return OverlayShown::None;
}

void CycleOverlays(GameObject& overlays) {
    auto* fps = overlays.GetComponent<FPSDisplay>();
    auto* stats = overlays.GetComponent<RenderStatsScript>();
    OverlayShown next = OverlayShown::FrameRate;
    switch (ShownOverlay(overlays)) {
        case OverlayShown::None:
            next = fps != nullptr ? OverlayShown::FrameRate : OverlayShown::RenderStats;
            break;
        case OverlayShown::FrameRate:
            // Without a statistics component the cycle shortens to frame rate, then none.
            next = stats != nullptr ? OverlayShown::RenderStats : OverlayShown::None;
            break;
        case OverlayShown::RenderStats:
            next = OverlayShown::None;
            break;
    }
    if (fps != nullptr) fps->setEnabled(next == OverlayShown::FrameRate);
    if (stats != nullptr) stats->setEnabled(next == OverlayShown::RenderStats);
    // Set after the enabled flags, so the object becomes active with the choice already made.
    overlays.SetActive(next != OverlayShown::None);
}

}  // namespace tug
