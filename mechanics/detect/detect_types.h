#pragma once

namespace tug {
/// Links in the goal detectors (DraggableConditionDetector, ParticleConditionDetector) so that
/// level templates can name them.
void RegisterDetectTypes();
}  // namespace tug
