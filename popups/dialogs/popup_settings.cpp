/*
 * Turns taps on the settings popup into stored flags, audio changes and icon states. Awake wires
 * the buttons to the handlers. A sound or music tap plays the click, flips the flag in
 * SettingData, passes the new value to the sound manager, traces it and redraws. The icons are
 * redrawn from SettingData, so the popup keeps no copy of the flags. Open and Close also switch
 * the ads around the popup, depending on whether another popup lies beneath.
 */
#include "popups/dialogs/popup_settings.h"

#include "audio/sound_manager.h"
#include "engine/audio/audio_mixer.h"
#include "engine/log/trace.h"
#include "game/setting_data.h"
#include "monetisation/ads_manager.h"
#include "monetisation/google_mobile_ads_manager.h"
#include "sdk/consent/consent.h"

namespace tug::PopupSystem {

TUG_COMPONENT(PopupSettings, BasePopup)
TUG_COMPONENT(ButtonSettings, Component)

void PopupSettings::Reflect(TypeBuilder<PopupSettings>& t) {
    t.field("_privacyButton", &PopupSettings::_privacyButton)
        .field("btnSound", &PopupSettings::btnSound)
        .field("btnVibrate", &PopupSettings::btnVibrate)
        .field("btnMusic", &PopupSettings::btnMusic)
        .field("iconSound_On", &PopupSettings::iconSound_On)
        .field("iconSound_Off", &PopupSettings::iconSound_Off)
        .field("iconVibrate_On", &PopupSettings::iconVibrate_On)
        .field("iconVibrate_Off", &PopupSettings::iconVibrate_Off)
        .field("iconMusic_On", &PopupSettings::iconMusic_On)
        .field("iconMusic_Off", &PopupSettings::iconMusic_Off)
        .method("Open", &PopupSettings::Open)
        .method("Close", &PopupSettings::Close)
        .method("Reload", &PopupSettings::Reload)
        .method("OnSoundButtonClick", &PopupSettings::OnSoundButtonClick)
        .method("OnMusicButtonClick", &PopupSettings::OnMusicButtonClick)
        .method("OnVibrateButtonClick", &PopupSettings::OnVibrateButtonClick)
        .method("ShowPrivacyOptionsForm", &PopupSettings::ShowPrivacyOptionsForm);
}

namespace {

// Any status other than Required counts as not required.
bool PrivacyOptionsRequired() {
    return Consent::service().privacyOptionsRequirementStatus() ==
           PrivacyOptionsRequirementStatus::Required;
}

void Click() {
    if (SoundManager* sound = SoundManager::Existing()) sound->PlayClickSound();
}

// Exactly one picture of the pair is active: false turns `on` off and `off` on. Either may be null
// and is then skipped.
void ShowToggle(GameObject* on, GameObject* off, bool value) {
    if (on) on->SetActive(value);
    if (off) off->SetActive(!value);
}

/// Stores the negated value of `setting` and returns the new one.
bool Flip(SETTING setting) {
    // A stored true is written back as false, and false is returned, so callers need no second
    // read.
    const bool value = !SettingData::Get(setting);
    SettingData::Set(setting, value);
    return value;
}

/// Writes the trace line of a toggle: the setting, its new value and, for sound and music, the
/// mixer volume it now has.
void TraceSetting(const char* name, bool value, std::optional<SoundType> type) {
    nlohmann::json fields = {{"name", name}, {"value", value}};
    SoundManager* sound = SoundManager::Existing();
    float decibels = 0.0f;
    // The volume is added only when the mixer yields a value for the type's key; otherwise the
    // trace line goes out without it.
    if (type && sound != nullptr && sound->mixer &&
        sound->mixer->GetFloat(SoundManager::GetKey(*type), decibels)) {
        fields["decibels"] = decibels;
    }
    Trace::Emit("setting", std::move(fields));
}

void ReloadBanner() {
    if (GoogleMobileAdsManager::instance) GoogleMobileAdsManager::instance->LoadBannerAds();
}

}  // namespace

void PopupSettings::Awake() {
    Ref<PopupSettings> self(this);
    auto bind = [&](const Ref<Button>& button, void (PopupSettings::*handler)()) {
        if (!button) return;
        // The listener holds a Ref, not a raw pointer, so a click arriving after the popup is
        // destroyed does nothing.
        button->onClick.AddListener([self, handler] {
            if (self) (self.get()->*handler)();
        });
    };
    bind(btnMusic, &PopupSettings::OnMusicButtonClick);
    bind(btnSound, &PopupSettings::OnSoundButtonClick);
    bind(btnVibrate, &PopupSettings::OnVibrateButtonClick);
    bind(_privacyButton, &PopupSettings::ShowPrivacyOptionsForm);
    // Visibility is decided once here; the form's callback later changes only whether the button
    // reacts.
    if (_privacyButton) _privacyButton->gameObject()->SetActive(PrivacyOptionsRequired());
    SingletonPopup::Awake();
}

void PopupSettings::Open() {
    // Runs before the show so the pictures already match the stored values when the content
    // appears.
    Reload();
    // Opened from another popup (the pause), the settings go over it and return to it.
    ShowOver(false, true, nullptr);
    if (AdsManager::instance) AdsManager::instance->ShowMRECsBottom();
}

void PopupSettings::Close() {
    Click();
    // Back to the popup under the settings: its medium rectangle stays and no banner comes.
    const bool backToPopup = PopupUnder() != nullptr;
    // Without a hide clip this destroys the popup before returning, so PopupUnder is read
    // beforehand and the lines below use only the local and globals.
    Hide(nullptr);
    if (backToPopup) return;
    if (AdsManager::instance) AdsManager::instance->HideMRECs();
    ReloadBanner();
}

void PopupSettings::Reload() {
    ShowToggle(iconSound_On, iconSound_Off, SettingData::Get(SETTING::SOUND));
    ShowToggle(iconVibrate_On, iconVibrate_Off, SettingData::Get(SETTING::VIBRATE));
    ShowToggle(iconMusic_On, iconMusic_Off, SettingData::Get(SETTING::MUSIC));
}

void PopupSettings::OnSoundButtonClick() {
    // The click comes before the flip, so it is requested under the old sound setting.
    Click();
    const bool value = Flip(SETTING::SOUND);
    if (SoundManager* sound = SoundManager::Existing()) sound->Set(value, SoundType::Sound);
    // Must follow Set, so that the decibels traced are those after the change.
    TraceSetting("SOUND", value, SoundType::Sound);
    Reload();
}

void PopupSettings::OnMusicButtonClick() {
    Click();
    const bool value = Flip(SETTING::MUSIC);
    if (SoundManager* sound = SoundManager::Existing()) sound->Set(value, SoundType::Music);
    TraceSetting("MUSIC", value, SoundType::Music);
    Reload();
}

void PopupSettings::OnVibrateButtonClick() {
    Click();
    // Nothing else is told: each vibration reads the stored value itself.
    TraceSetting("VIBRATE", Flip(SETTING::VIBRATE), std::nullopt);
    Reload();
}

void PopupSettings::ShowPrivacyOptionsForm() {
    // The callback keeps the button rather than the popup, and checks it, because the popup may be
    // gone when the form is dismissed.
    Ref<Button> button = _privacyButton;
    // The form's error is not reported: either way the button follows the status.
    Consent::service().ShowPrivacyOptionsForm([button](const std::optional<FormError>&) {
        if (button) button->setInteractable(PrivacyOptionsRequired());
    });
}

void ButtonSettings::Reflect(TypeBuilder<ButtonSettings>& t) {
    t.method("OnClick", &ButtonSettings::OnClick);
}

void ButtonSettings::OnClick() {
    PopupManager::Get()->OnSettingClick();
}

}  // namespace tug::PopupSystem
