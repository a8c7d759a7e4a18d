/*
 * Wraps the pause popup's opening and its two exits in the ad steps that belong to them. Both
 * exits start with ClickAndHideMrec and hand the rest to PassInterstitial as a callback, so the
 * popup is hidden only after the ad opportunity has passed. A missing sound or ad manager drops
 * its own step and does not block the exit.
 */
#include "popups/dialogs/popup_pause.h"

#include "app/screen_manager.h"
#include "audio/sound_manager.h"
#include "monetisation/ads_manager.h"
#include "monetisation/google_mobile_ads_manager.h"

namespace tug::PopupSystem {

TUG_COMPONENT(PopupPause, BasePopup)

void PopupPause::Reflect(TypeBuilder<PopupPause>& t) {
    t.method("Open", &PopupPause::Open)
        .method("Close", &PopupPause::Close)
        .method("OnHomeClick", &PopupPause::OnHomeClick);
}

namespace {

void ClickAndHideMrec() {
    if (SoundManager* sound = SoundManager::Existing()) sound->PlayClickSound();
    if (AdsManager::instance) AdsManager::instance->HideMRECs();
}

void ReloadBanner() {
    if (GoogleMobileAdsManager::instance) GoogleMobileAdsManager::instance->LoadBannerAds();
}

/// The interstitial opportunity; `done` runs once, at once when there is no ad manager.
void PassInterstitial(const std::string& placement, std::function<void()> done) {
    if (AdsManager::instance) {
        // The callback is moved only in this branch, which leaves it intact for the direct call in
        // the other one.
        AdsManager::instance->ShowAdUnit(std::move(done), placement, nullptr, false);
    } else {
        done();
    }
}

}  // namespace

void PopupPause::Open() {
    Show(false, true, nullptr);
    if (AdsManager::instance) AdsManager::instance->ShowMRECsBottom();
}

void PopupPause::Close() {
    ClickAndHideMrec();
    // The callbacks may outlive the popup, so they hold a Ref; if the popup is gone, the banner is
    // still reloaded and only Hide is skipped.
    Ref<PopupPause> self(this);
    PassInterstitial("hide_pause", [self] {
        ReloadBanner();
        if (self) self->Hide(nullptr);
    });
}

void PopupPause::OnHomeClick() {
    ClickAndHideMrec();
    Ref<PopupPause> self(this);
    PassInterstitial("resume", [self] {
        ReloadBanner();
        ScreenManager::TranslateToScreen("Home", [self] {
            if (self) self->Hide(nullptr);
        });
    });
}

}  // namespace tug::PopupSystem
