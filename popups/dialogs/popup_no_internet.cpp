/*
 * Shows a panel while the network is unreachable and hides it once the connection is back. Two
 * panel types do this by polling in Update, and their OK button only opens the system's Wi-Fi
 * settings, so closing depends on the connection and not on the press. In both, isShow remembers
 * the current state, which keeps the content object from being switched again on every frame.
 * PopupNoInternet additionally filters presses while it is up.
 */
#include "popups/dialogs/popup_no_internet.h"

#include <string>

#include "engine/input/input_system.h"
#include "engine/os/os.h"

namespace tug::PopupSystem {

TUG_COMPONENT(PopupNoInternet, Component)
TUG_COMPONENT(PopupInternetConnection, Component)
TUG_COMPONENT(InternetDetector, Component)

namespace {

bool Reachable() {
    return Os::network().isReachable();
}

void OpenWifiSettings() {
    // On a platform without the screen this does nothing; the panel stays up either way.
    Os::systemSettings().OpenWifiSettings();
}

// A template because both panel types have their own btnOk and OnBtnOkClicked. A panel without a
// button is left unbound, and the listener holds a Ref so that a press after the panel's
// destruction does nothing.
template <class T>
void BindOk(T* panel) {
    if (!panel->btnOk) return;
    Ref<T> self(panel);
    panel->btnOk->onClick.AddListener([self] {
        if (self) self->OnBtnOkClicked();
    });
}

}  // namespace

void PopupNoInternet::Reflect(TypeBuilder<PopupNoInternet>& t) {
    t.field("btnOk", &PopupNoInternet::btnOk)
        .field("contentGO", &PopupNoInternet::contentGO)
        .field("isShow", &PopupNoInternet::isShow)
        .method("OnShow", &PopupNoInternet::OnShow)
        .method("OnBtnOkClicked", &PopupNoInternet::OnBtnOkClicked);
}

namespace {
/// The name of this panel's press filter (the home and gameplay screens each have a panel).
std::string PressFilterName(const Component& panel) {
    // The instance id keeps the panels' filters apart. Awake and OnDestroy must build the same
    // name, or the filter would stay registered after the panel is gone.
    return "no-connection panel " + std::to_string(panel.instanceId());
}
}  // namespace

void PopupNoInternet::Awake() {
    BindOk(this);
    // While the panel is up it is the one thing to press: no press reaches the level under it.
    if (InputSystem* input = InputSystem::Current()) {
        Ref<PopupNoInternet> self(this);
        // The filter stays registered for the panel's whole life and decides at each press, so
        // showing and hiding need not touch the input system. A panel that is disabled or inactive
        // blocks nothing, even with isShow still true.
        input->SetPressFilter(PressFilterName(*this), [self](Vector2) {
            return self && self->isShow && self->isActiveAndEnabled();
        });
    }
}

void PopupNoInternet::OnDestroy() {
    // Replaces this panel's filter with an empty function; filters under other names are
    // unaffected.
    if (InputSystem* input = InputSystem::Current())
        input->SetPressFilter(PressFilterName(*this), {});
}

// Has no guard of its own against repeated calls; Update tests isShow first.
void PopupNoInternet::OnShow() {
    isShow = true;
    if (contentGO) contentGO->SetActive(true);
}

void PopupNoInternet::OnHide() {
    isShow = false;
    if (contentGO) contentGO->SetActive(false);
}

void PopupNoInternet::OnBtnOkClicked() {
    OpenWifiSettings();
}

void PopupNoInternet::Update() {
    // Reachability is read separately for each test. If the connection drops between the two
    // reads, the panel is hidden and shown again within the same frame.
    if (isShow && Reachable()) OnHide();
    if (!Reachable() && !isShow) OnShow();
}

void PopupInternetConnection::Reflect(TypeBuilder<PopupInternetConnection>& t) {
    t.field("contentPopupGO", &PopupInternetConnection::contentPopupGO)
        .field("btnOk", &PopupInternetConnection::btnOk)
        .field("isShow", &PopupInternetConnection::isShow)
        .method("OnShow", &PopupInternetConnection::OnShow)
        .method("OnBtnOkClicked", &PopupInternetConnection::OnBtnOkClicked);
}

void PopupInternetConnection::Awake() {
    BindOk(this);
}

void PopupInternetConnection::OnShow() {
    // The guard sits here and in OnHide, because Update calls one of the two on every frame
    // without looking at isShow.
    if (isShow) return;
    isShow = true;
    if (contentPopupGO) contentPopupGO->SetActive(true);
}

void PopupInternetConnection::OnHide() {
    if (!isShow) return;
    isShow = false;
    if (contentPopupGO) contentPopupGO->SetActive(false);
}

void PopupInternetConnection::OnBtnOkClicked() {
    OpenWifiSettings();
}

void PopupInternetConnection::Update() {
    if (Reachable()) {
        OnHide();
    } else {
        OnShow();
    }
}

void InternetDetector::Reflect(TypeBuilder<InternetDetector>& t) {
    // Only this field is registered for the type; the polling is done by the two panels above.
    t.field("IsShowing", &InternetDetector::IsShowing);
}

}  // namespace tug::PopupSystem
