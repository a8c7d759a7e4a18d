#pragma once
// PopupSettings: the sound, music and vibration toggles and, where the consent service requires
// it, the privacy-options button. Opened with PopupSettings::Get()->Open() (or through the popup
// manager's OnSettingClick, which ButtonSettings calls). A toggle writes the settings store first,
// then tells the sound manager (sound and music only), then redraws all three toggles.
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/ui/selectable.h"
#include "popups/dialogs/dialog_template.h"
#include "popups/framework/singleton_popup.h"

namespace tug::PopupSystem {

class PopupSettings : public SingletonPopup<PopupSettings> {
  public:
    static constexpr const char* kTemplate = "popups/PopupSettings";
    /// The instance (built from content/popups/PopupSettings.json when there is none).
    static PopupSettings* Get() {
        EnsureDialogTemplate(kTemplate);
        return SingletonPopup::Get();
    }

    // ---- fields, in declared order (all set in the template) ----
    Ref<Button> _privacyButton;
    Ref<Button> btnSound;
    Ref<Button> btnVibrate;
    Ref<Button> btnMusic;
    Ref<GameObject> iconSound_On;
    Ref<GameObject> iconSound_Off;
    Ref<GameObject> iconVibrate_On;
    Ref<GameObject> iconVibrate_Off;
    Ref<GameObject> iconMusic_On;
    Ref<GameObject> iconMusic_Off;
    /// Declared; nothing reads it.
    Callback hideSettingCallback;

    /// Binds the buttons, shows the privacy button only when the privacy options are required.
    void Awake() override;

    /// Reload, Show(false, true, none), then the medium-rectangle ad at the bottom.
    void Open();
    /// Click sound, hidden, medium-rectangle ad hidden, banner reloaded. No interstitial.
    void Close();
    /// The back button closes the settings, as Close does.
    void OnBackPressed() override { Close(); }
    /// Each toggle's on or off picture from the stored value (SOUND, VIBRATE, MUSIC).
    void Reload();
    void OnSoundButtonClick();
    void OnMusicButtonClick();
    void OnVibrateButtonClick();
    /// Presents the consent service's privacy-options form; once it is dismissed the button is
    /// interactable exactly when the options are still required.
    void ShowPrivacyOptionsForm();

    static void Reflect(TypeBuilder<PopupSettings>& t);
};

/// A component on a settings button (on any screen): its click opens the settings popup.
class ButtonSettings : public Component {
  public:
    void OnClick();
    static void Reflect(TypeBuilder<ButtonSettings>& t);
};

}  // namespace tug::PopupSystem
