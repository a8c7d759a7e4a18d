#include "popups/dialogs/dialog_types.h"

#include "monetisation/native_ads.h"
#include "monetisation/native_ads_ad_loader.h"
#include "popups/dialogs/back_key.h"
#include "popups/dialogs/level_item.h"
#include "popups/dialogs/popup_no_internet.h"
#include "popups/dialogs/popup_pause.h"
#include "popups/dialogs/popup_select_level.h"
#include "popups/dialogs/popup_settings.h"
#include "popups/dialogs/toast_view.h"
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
    TUG_USE_TYPE(PopupSelectLevel);
    TUG_USE_TYPE(LevelItem);
    TUG_USE_TYPE(BackKey);
    TUG_USE_TYPE(ToastView);
}
}  // namespace PopupSystem

void RegisterDialogTypes() {
    PopupSystem::RegisterPopupFrameworkTypes();
    PopupSystem::UseDialogTypes();
    // The level list's ad slots and their loader.
    TUG_USE_TYPE(NativeAds);
    TUG_USE_TYPE(NativeAdsAdLoader);
    PopupSystem::PopupManager::SetSettingsOpener([] { PopupSystem::PopupSettings::Get()->Open(); });
}

}  // namespace tug
