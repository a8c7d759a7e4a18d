/*
 * References both detector types from one function; calling it is what brings their registration
 * into the program.
 */
#include "mechanics/detect/detect_types.h"

#include "engine/core/reflect.h"
#include "mechanics/detect/draggable_condition_detector.h"
#include "mechanics/detect/particle_condition_detector.h"

namespace tug {
void RegisterDetectTypes() {
    TUG_USE_TYPE(DraggableConditionDetector);
    TUG_USE_TYPE(ParticleConditionDetector);
}
}  // namespace tug
