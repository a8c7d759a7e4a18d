/*
 * Registers the UI and animation types popup templates rely on, then references the framework's
 * own component types.
 */
#include "popups/framework/popup_framework.h"

#include "engine/anim/animator.h"
#include "engine/ui/ui.h"

namespace tug::PopupSystem {

void RegisterPopupFrameworkTypes() {
    RegisterUITypes();
    RegisterAnimTypes();
    TUG_USE_TYPE(BasePopup);
    TUG_USE_TYPE(PopupManager);
    TUG_USE_TYPE(PopupTest);
}

}  // namespace tug::PopupSystem
