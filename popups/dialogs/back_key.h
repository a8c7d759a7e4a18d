#pragma once
// BackKey: the phone's back button (Escape on the desktop) acts on whatever is on top, as the
// player would expect on a phone:
//
//   1. a full-screen ad: its close, only once the ad offers its close button (else nothing);
//   2. the no-connection panel: nothing (its OK button is the one thing to press);
//   3. a transition or a won level closing (the touch mask is up): nothing;
//   4. a popup: its own close or back button (BasePopup::OnBackPressed), with the interstitial
//      opportunity that button has;
//   5. the rating panel: its dismissal (the backdrop's press);
//   6. the bonus offer: its NO THANKS;
//   7. a level with nothing open (its start screen or in play): the pause popup;
//   8. anything else (the home screen, the completion screen): nothing.
//
// Each press writes a trace line "back" with what it did ("action"). Placed once, on a root
// of the home scene, which stays loaded for the whole run.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace tug::PopupSystem {

class BackKey : public Component {
  public:
    /// The key read each frame (compared without case).
    static constexpr const char* kKeyName = "escape";

    /// Acts as one press of the back button; returns what it did (the trace's "action").
    static std::string Press();

    void Update() override;
    static void Reflect(TypeBuilder<BackKey>& t);
};

}  // namespace tug::PopupSystem
