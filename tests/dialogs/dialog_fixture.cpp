/*
 * Builds and tears down the world that the dialog tests run in. The fakes are handed to the
 * systems or services that own them, while raw pointers stay behind for the tests to inspect.
 * Saved settings and screen state are reset on both sides of a test, and the consent service found
 * at the start is put back at the end.
 */
#include "tests/dialogs/dialog_fixture.h"

#include "app/screen_manager.h"
#include "engine/anim/animation_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/core/template.h"
#include "engine/tween/tween_system.h"
#include "game/setting_data.h"
#include "popups/dialogs/dialog_types.h"
#include "tests/popups/test_sound_manager.h"

namespace tug::PopupSystem {

DialogFixture::DialogFixture() {
    world.AddSystem<TweenSystem>();
    auto recorder = std::make_unique<NullAudioDevice>();
    device = recorder.get();
    world.AddSystem<AudioSystem>(std::move(recorder));
    RegisterDialogTypes();
    prefs = std::make_unique<PreferenceStore>((world.dataDir() / "prefs.sqlite").string());
    PlayerPrefs::Bind(prefs.get());
    SettingData::ResetState();
    ScreenManager::ResetState();

    auto fake = std::make_unique<FakeConsent>();
    consent = fake.get();
    previousConsent = Consent::Install(std::move(fake));

    sound = testing::MakeTestSoundManager(mixer);

    ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    manager = PopupManager::Get();
}

DialogFixture::~DialogFixture() {
    Consent::Install(std::move(previousConsent));
    Template::ClearCache();
    AnimationClip::ClearCache();
    SettingData::ResetState();
    ScreenManager::ResetState();
    // Unbound here because the member `prefs` is destroyed right after this body, and the global
    // binding must not outlive it.
    PlayerPrefs::Bind(nullptr);
}

}  // namespace tug::PopupSystem
