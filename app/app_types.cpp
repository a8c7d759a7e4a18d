/*
 * Registers the frame's component types with the engine by naming each one in a single call.
 */
#include "app/app_types.h"

#include "engine/core/reflect.h"

namespace tug {
void RegisterAppTypes() {
    TUG_USE_TYPE(Global);
    TUG_USE_TYPE(HomeManager);
    TUG_USE_TYPE(FlashManager);
    TUG_USE_TYPE(ScreenManager);
    TUG_USE_TYPE(LoadingUIManager);
    TUG_USE_TYPE(HomeUIManager);
}
}  // namespace tug
