#pragma once
// The popup framework: PopupManager, BasePopup, SingletonPopup<T> and PopupTest.
//
// Programs that load popups from data call RegisterPopupFrameworkTypes() once at start-up (it
// also registers the UI and animation types the popup templates use).
#include "popups/framework/base_popup.h"
#include "popups/framework/popup_event.h"
#include "popups/framework/popup_manager.h"
#include "popups/framework/popup_test.h"
#include "popups/framework/singleton_popup.h"

namespace tug::PopupSystem {

/// Names the framework's component types so the linker keeps their registrations.
void RegisterPopupFrameworkTypes();

}  // namespace tug::PopupSystem
