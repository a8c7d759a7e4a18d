#pragma once
// The no-connection panels: scene components (not popups of the popup manager) that show their
// content whenever the device has no network and hide it once a network is back, checking every
// frame. Their OK button opens the system's Wi-Fi settings; the panel stays up until the device
// reports a connection. The content is authored inactive, so starting with a network leaves it
// hidden.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/ui/selectable.h"

namespace tug::PopupSystem {

class PopupNoInternet : public Component {
  public:
    // ---- fields, in declared order ----
    Ref<Button> btnOk;
    Ref<GameObject> contentGO;
    bool isShow = false;

    void OnShow();
    void OnHide();
    void OnBtnOkClicked();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    static void Reflect(TypeBuilder<PopupNoInternet>& t);
};

/// A second panel with the same behaviour; its OnShow / OnHide test `isShow` themselves.
class PopupInternetConnection : public Component {
  public:
    // ---- fields, in declared order ----
    Ref<GameObject> contentPopupGO;
    Ref<Button> btnOk;
    bool isShow = false;

    void OnShow();
    void OnHide();
    void OnBtnOkClicked();

    void Awake() override;
    void Update() override;
    static void Reflect(TypeBuilder<PopupInternetConnection>& t);
};

/// Declares one flag; no behaviour.
class InternetDetector : public Component {
  public:
    bool IsShowing = false;
    static void Reflect(TypeBuilder<InternetDetector>& t);
};

}  // namespace tug::PopupSystem
