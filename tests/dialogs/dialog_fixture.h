#pragma once
// A headless world with the popup manager from the real resource (its templates include the
// pause and settings popups), a sound manager whose click the recording audio device counts, a
// preference store in the test's data folder, an ad manager before any SDK has started, and a
// consent service whose privacy-options status and form the test controls.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "audio/sound_manager.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/null_audio_device.h"
#include "engine/os/os.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/world_test.h"
#include "monetisation/ads_manager.h"
#include "popups/framework/popup_framework.h"
#include "sdk/consent/consent.h"

namespace tug::PopupSystem {

/// The privacy-options status is what the test sets; the form stays up until Dismiss.
class FakeConsent final : public ConsentService {
  public:
    PrivacyOptionsRequirementStatus privacy = PrivacyOptionsRequirementStatus::Required;
    FormErrorCallback pending;
    int formsShown = 0;

    void Update(const ConsentRequestParameters&, FormErrorCallback done) override {
        done(std::nullopt);
    }
    ConsentStatus consentStatus() const override { return ConsentStatus::Obtained; }
    bool CanRequestAds() const override { return true; }
    PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const override {
        return privacy;
    }
    bool IsConsentFormAvailable() const override { return true; }
    void LoadConsentForm(
        std::function<void(std::shared_ptr<ConsentForm>, const std::optional<FormError>&)> done)
        override {
        done(nullptr, FormError{ConsentErrors::kNoForm, "no form"});
    }
    void LoadAndShowConsentFormIfRequired(FormErrorCallback done) override { done(std::nullopt); }
    void ShowPrivacyOptionsForm(FormErrorCallback done) override {
        ++formsShown;
        pending = std::move(done);
    }
    void Reset() override {}
    void Dismiss(std::optional<FormError> error) {
        FormErrorCallback done = std::move(pending);
        pending = nullptr;
        if (done) done(error);
    }
};

class DialogFixture : public WorldTest {
  protected:
    DialogFixture();
    ~DialogFixture() override;

    int Clicks() const { return device->CountEvents(AudioEventKind::Play, "click"); }

    ScopedTestOs os;
    std::unique_ptr<PreferenceStore> prefs;
    NullAudioDevice* device = nullptr;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>("Main");
    SoundManager* sound = nullptr;
    AdsManager* ads = nullptr;
    FakeConsent* consent = nullptr;
    std::unique_ptr<ConsentService> previousConsent;
    PopupManager* manager = nullptr;
};

}  // namespace tug::PopupSystem
