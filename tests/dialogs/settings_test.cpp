// The settings popup: toggles drawn from the store, toggling through the store and the sound
// manager, the privacy-options button, and the settings button of the screens.
#include "game/setting_data.h"
#include "popups/dialogs/popup_settings.h"
#include "tests/dialogs/dialog_fixture.h"

namespace tug::PopupSystem {
namespace {

using SettingsTest = DialogFixture;

// Ties a setting to its pair of icons through pointers to members, so one table serves whichever
// popup instance is passed in. An icon pair added to the popup needs a row here to be checked.
struct Toggle {
    SETTING setting;
    Ref<GameObject> PopupSettings::*on;
    Ref<GameObject> PopupSettings::*off;
};
const Toggle kToggles[] = {
    {SETTING::SOUND, &PopupSettings::iconSound_On, &PopupSettings::iconSound_Off},
    {SETTING::VIBRATE, &PopupSettings::iconVibrate_On, &PopupSettings::iconVibrate_Off},
    {SETTING::MUSIC, &PopupSettings::iconMusic_On, &PopupSettings::iconMusic_Off},
};

// Exactly one icon of each pair must be active, the one matching the stored value. ASSERT_TRUE
// needs a void function and leaves only this helper when it fails; the calling test carries on.
void ExpectTogglesMatchStore(PopupSettings* popup) {
    for (const Toggle& t : kToggles) {
        const bool value = SettingData::Get(t.setting);
        ASSERT_TRUE((popup->*t.on) && (popup->*t.off));
        EXPECT_EQ((popup->*t.on)->activeSelf(), value) << SettingName(t.setting);
        EXPECT_EQ((popup->*t.off)->activeSelf(), !value) << SettingName(t.setting);
    }
}

TEST_F(SettingsTest, OpeningDrawsEachToggleFromTheStoreAlsoAfterAChangeElsewhere) {
    // The values are mixed on purpose: with all three equal, a toggle drawn from the wrong setting
    // could pass unnoticed.
    SettingData::Set(SETTING::SOUND, false);
    SettingData::Set(SETTING::VIBRATE, true);
    SettingData::Set(SETTING::MUSIC, false);
    PopupSettings* popup = PopupSettings::Get();
    popup->Open();
    world.Step(1.0);
    ExpectTogglesMatchStore(popup);

    // Changed elsewhere while the popup is closed: the next opening shows the new values.
    popup->Close();
    world.Step(1.0);
    SettingData::Set(SETTING::SOUND, true);
    SettingData::Set(SETTING::VIBRATE, false);
    // Fetched again rather than reused, since the closed popup may have been destroyed in the
    // second before.
    popup = PopupSettings::Get();
    popup->Open();
    world.Step(1.0);
    ExpectTogglesMatchStore(popup);
}

TEST_F(SettingsTest, TwoQuickSoundClicksRestoreTheSettingWithTwoClicksAndTellTheSoundManager) {
    PopupSettings* popup = PopupSettings::Get();
    popup->Open();
    world.Step(1.0);
    const int before = Clicks();
    ASSERT_TRUE(SettingData::Get(SETTING::SOUND));

    // The mixer, the store and the icons are all checked with no frame in between, so the press
    // has to update them within the call.
    popup->btnSound->Press();
    float db = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("sfx", db));
    EXPECT_EQ(db, SoundManager::kOffDecibels);
    EXPECT_FALSE(SettingData::Get(SETTING::SOUND));
    ExpectTogglesMatchStore(popup);

    popup->btnSound->Press();
    world.StepFrames(1);
    ASSERT_TRUE(mixer->GetFloat("sfx", db));
    // Only "not off" is required, so the volume used for sound that is on can change without
    // touching this test.
    EXPECT_NE(db, SoundManager::kOffDecibels);
    EXPECT_TRUE(SettingData::Get(SETTING::SOUND));
    // The device counts Play events, so the press that turned the sound off is expected to click
    // as well as the one that restored it.
    EXPECT_EQ(Clicks() - before, 2);
    ExpectTogglesMatchStore(popup);
}

TEST_F(SettingsTest, MusicAndVibrateTogglesWriteTheStore) {
    PopupSettings* popup = PopupSettings::Get();
    popup->Open();
    world.Step(1.0);
    popup->btnMusic->Press();
    float db = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("music", db));
    EXPECT_EQ(db, SoundManager::kOffDecibels);
    popup->btnVibrate->Press();
    EXPECT_FALSE(SettingData::Get(SETTING::MUSIC));
    EXPECT_FALSE(SettingData::Get(SETTING::VIBRATE));
    // Left untouched by the other two buttons; one wired to the wrong setting would show up here.
    EXPECT_TRUE(SettingData::Get(SETTING::SOUND));
    ExpectTogglesMatchStore(popup);
}

TEST_F(SettingsTest, PrivacyButtonIsHiddenUnlessTheOptionsAreRequired) {
    for (auto status :
         {PrivacyOptionsRequirementStatus::NotRequired, PrivacyOptionsRequirementStatus::Unknown,
          PrivacyOptionsRequirementStatus::Required}) {
        // Set before the popup opens, because opening is what decides whether the button is
        // visible. Unknown is treated like NotRequired: both hide it.
        consent->privacy = status;
        PopupSettings* popup = PopupSettings::Get();
        popup->Open();
        world.Step(1.0);
        EXPECT_EQ(popup->_privacyButton->gameObject()->activeSelf(),
                  status == PrivacyOptionsRequirementStatus::Required)
            << PrivacyOptionsRequirementStatusName(status);
        popup->Close();
        world.Step(1.0);
    }
}

TEST_F(SettingsTest, PrivacyButtonFollowsTheStatusOnceTheFormIsDismissed) {
    PopupSettings* popup = PopupSettings::Get();
    popup->Open();
    world.Step(1.0);
    Button* privacy = popup->_privacyButton;
    // The fake keeps the callback and leaves the form up, so nothing after the form runs until
    // Dismiss is called.
    privacy->Press();
    EXPECT_EQ(consent->formsShown, 1);

    // Dismissed with an error while still required: stays interactable, nothing reported.
    consent->Dismiss(FormError{ConsentErrors::kInternal, "failed"});
    EXPECT_TRUE(privacy->interactable());

    privacy->Press();
    // Changed before Dismiss, which runs the callback at once; the popup reads the status inside
    // it. Changed afterwards, the button would still see Required and stay interactable.
    consent->privacy = PrivacyOptionsRequirementStatus::NotRequired;
    consent->Dismiss(std::nullopt);
    // Within an open popup the button is only disabled, not hidden as it is when the popup opens
    // with this status.
    EXPECT_TRUE(privacy->gameObject()->activeSelf());
    EXPECT_FALSE(privacy->interactable());
}

TEST_F(SettingsTest, SettingsButtonOpensTheSettingsPopup) {
    auto* button = GameObject::Create("Settings")->AddComponent<ButtonSettings>();
    button->OnClick();
    world.Step(1.0);
    PopupSettings* popup = PopupSettings::Get();
    EXPECT_TRUE(popup->IsShowed());
    // One entry shows that Get returned the popup the button had opened, without stacking a second
    // one.
    EXPECT_EQ(manager->popupStacks.size(), 1u);
}

}  // namespace
}  // namespace tug::PopupSystem
