#include "popups/dialogs/back_key.h"

#include "app/global.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/log/trace.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/game_ui_manager.h"
#include "popups/dialogs/popup_no_internet.h"
#include "popups/framework/popup_manager.h"
#include "popups/rate/rate_manager.h"
#include "sdk/ad_views/ad_views.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/mediation/mediation.h"

namespace tug::PopupSystem {

TUG_COMPONENT(BackKey, Component)

void BackKey::Reflect(TypeBuilder<BackKey>& t) {
    t.method("Press", std::function<void(BackKey&)>([](BackKey&) { Press(); }));
}

namespace {

bool Active(const Ref<GameObject>& object) {
    return object && object->activeInHierarchy();
}

/// The full-screen ad up, if any: "ad_close" when its close was offered and pressed, "ad" when
/// it offers no close yet; empty when no full-screen ad is up.
std::string CloseFullscreenAd() {
    auto* mediation = Ads::simulatedMediation();
    auto* network = Ads::simulatedNetwork();
    const bool mediationUp = mediation != nullptr && mediation->fullscreenShowing();
    const bool networkUp = network != nullptr && network->appOpenShowing();
    if (!mediationUp && !networkUp) return "";
    const AdViewLayout layout = AdViewLayout::Current(Screen::width(), Screen::height());
    const AdViewLayout::Item* full = layout.fullscreen();
    if (full == nullptr || !(full->closeRadius > 0.0f)) return "ad";
    const bool closed = mediationUp ? mediation->CloseShowing() : network->CloseShowing();
    return closed ? "ad_close" : "ad";
}

bool NoConnectionPanelUp() {
    for (PopupNoInternet* panel : FindObjectsOfType<PopupNoInternet>()) {
        if (panel->isShow) return true;
    }
    return false;
}

/// The white screen of a transition is up.
bool TransitionRunning(PopupManager* popups) {
    return popups != nullptr && popups->whiteMask &&
           popups->whiteMask->gameObject()->activeInHierarchy();
}

/// The popup on top, when it is shown.
BasePopup* TopPopup(PopupManager* popups) {
    if (popups == nullptr || popups->popupStacks.empty()) return nullptr;
    BasePopup* top = popups->popupStacks.back().get();
    return top != nullptr && top->IsShowed() ? top : nullptr;
}

std::string OnGameplay(GameUIManager& ui) {
    // A won level closing: every touch is blocked, and so is the back button.
    if (ui.MaskBlock && ui.MaskBlock->blocksRaycasts) return "none";
    if (Vesk::Rate::RateManager* rate = ui.rateManager.get(); rate != nullptr && rate->IsShown()) {
        // The backdrop's press: it sends the panel away once the panel is fully shown.
        if (rate->btnBackdrop) rate->btnBackdrop->onClick.Invoke();
        return "rate";
    }
    if (Active(ui.ScreenBonusLevel)) {
        ui.OnContinueClick();
        return "bonus";
    }
    if (Active(ui.Header) || Active(ui.HeaderIngame)) {
        ui.OnHomeClick();
        return "pause";
    }
    return "none";
}

std::string Act() {
    if (std::string ad = CloseFullscreenAd(); !ad.empty()) return ad;
    if (NoConnectionPanelUp()) return "none";
    PopupManager* popups = PopupManager::Existing();
    if (TransitionRunning(popups)) return "none";
    if (BasePopup* top = TopPopup(popups)) {
        top->OnBackPressed();
        return "popup";
    }
    if (!Global::IsScreen(SCREEN::GAME)) return "none";
    GameUIManager* ui = FindObjectOfType<GameUIManager>();
    return ui != nullptr ? OnGameplay(*ui) : "none";
}

}  // namespace

std::string BackKey::Press() {
    const std::string action = Act();
    Trace::Emit("back", {{"action", action}});
    return action;
}

void BackKey::Update() {
    if (Input::GetKeyDown(kKeyName)) Press();
}

}  // namespace tug::PopupSystem
