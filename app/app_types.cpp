#include "app/app_types.h"

#include "engine/core/reflect.h"

namespace tug {
void RegisterAppTypes() {
    TUG_USE_TYPE(Global);
    TUG_USE_TYPE(HomeManager);
    TUG_USE_TYPE(FlashManager);
}
}  // namespace tug
