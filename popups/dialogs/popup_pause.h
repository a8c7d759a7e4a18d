#pragma once
// PopupPause: opened from the in-game interface; resumes the level (Close) or returns to the
// home screen (OnHomeClick), each time passing an interstitial opportunity first. The buttons
// are bound to Close and OnHomeClick in the template.
#include "engine/core/reflect.h"
#include "popups/dialogs/dialog_template.h"
#include "popups/framework/singleton_popup.h"

namespace tug::PopupSystem {

class PopupPause : public SingletonPopup<PopupPause> {
  public:
    static constexpr const char* kTemplate = "popups/PopupPause";
    /// The instance (built from content/popups/PopupPause.json when there is none).
    static PopupPause* Get() {
        EnsureDialogTemplate(kTemplate);
        return SingletonPopup::Get();
    }

    /// Show(false, true, none), then the medium-rectangle ad at the bottom.
    void Open();
    /// Click, medium rectangle hidden, interstitial "hide_pause", banner reload, hidden.
    void Close();
    /// The back button resumes, as Close does (with its interstitial opportunity).
    void OnBackPressed() override { Close(); }
    /// Click, medium rectangle hidden, interstitial "resume", banner reload, translation to
    /// "Home", hidden once the translation reports completion.
    void OnHomeClick();

    static void Reflect(TypeBuilder<PopupPause>& t);
};

}  // namespace tug::PopupSystem
