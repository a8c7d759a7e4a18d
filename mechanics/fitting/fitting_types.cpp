/*
 * Names each screen-fitting component through TUG_USE_TYPE, gathered in a single call.
 */
#include "mechanics/fitting/fitting_types.h"

#include "engine/core/reflect.h"

namespace tug {
void RegisterFittingTypes() {
    TUG_USE_TYPE(BackgroundFiller);
    TUG_USE_TYPE(Environment);
    TUG_USE_TYPE(CameraAuto);
    TUG_USE_TYPE(CanvasAutoScale);
}
}  // namespace tug
