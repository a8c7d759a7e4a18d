#include "popups/dialogs/dialog_types.h"

#include "popups/dialogs/popup_no_internet.h"
#include "popups/dialogs/popup_pause.h"
#include "popups/dialogs/popup_settings.h"
#include "popups/framework/popup_framework.h"

namespace tug {

namespace PopupSystem {
// TUG_USE_TYPE names the registration function in the namespace it is used in.
static void UseDialogTypes() {
    TUG_USE_TYPE(PopupPause);
    TUG_USE_TYPE(PopupSettings);
    TUG_USE_TYPE(ButtonSettings);
    TUG_USE_TYPE(PopupNoInternet);
    TUG_USE_TYPE(PopupInternetConnection);
    TUG_USE_TYPE(InternetDetector);
}
}  // namespace PopupSystem

void RegisterDialogTypes() {
    PopupSystem::RegisterPopupFrameworkTypes();
    PopupSystem::UseDialogTypes();
    PopupSystem::PopupManager::SetSettingsOpener([] { PopupSystem::PopupSettings::Get()->Open(); });
}

}  // namespace tug
