/*
 * Names the three sticking components through TUG_USE_TYPE, so one call covers them all.
 */
#include "mechanics/stick/stick_types.h"

#include "engine/core/reflect.h"
#include "mechanics/stick/fixed_stick.h"
#include "mechanics/stick/stick.h"
#include "mechanics/stick/stickable.h"

namespace tug {
void RegisterStickTypes() {
    TUG_USE_TYPE(Stick);
    TUG_USE_TYPE(Stickable);
    TUG_USE_TYPE(FixedStick);
}
}  // namespace tug
