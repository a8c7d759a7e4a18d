/*
 * Runs the home screen from its first appearance to the press of play. Awake starts the music and
 * schedules a banner request, and OnEnable marks the screen and phase as home and not playing. The
 * request lives in one coroutine whose handle lets a press of play cancel it before the screen
 * changes.
 */
#include "app/home_ui_manager.h"

#include "app/global.h"
#include "app/screen_manager.h"
#include "audio/sound_manager.h"
#include "engine/core/reflect.h"
#include "game/game_manager.h"
#include "game/user_data.h"
#include "monetisation/ad_consent.h"
#include "monetisation/google_mobile_ads_manager.h"
#include "popups/framework/popup_manager.h"

namespace tug {

TUG_COMPONENT(HomeUIManager, Component)

void HomeUIManager::Reflect(TypeBuilder<HomeUIManager>& t) {
    t.method("OnPlayClick", &HomeUIManager::OnPlayClick);
}

void HomeUIManager::Awake() {
    SoundManager::Get()->PlayHomeMusic();
    SetStartLoadBanner(true);
}

void HomeUIManager::OnEnable() {
    PopupSystem::PopupManager::Get()->UpdateCanvasCamera();
    Global::SetScreen(SCREEN::HOME);
    Global::SetPhase(GAMEPHASE::UNPLAY);
}

void HomeUIManager::SetStartLoadBanner(bool isShow) {
    // Stopping the earlier routine first keeps at most one request waiting, however often this is
    // called.
    if (pendingBanner_) {
        StopCoroutine(pendingBanner_);
        pendingBanner_ = RoutineHandle{};
    }
    if (isShow) pendingBanner_ = StartCoroutine(ILoadBanner());
}

Routine HomeUIManager::ILoadBanner() {
    co_await WaitForSeconds{5.0f};
    // A player whose consent is still open gets the banner once the answer allows ads.
    if (!AdConsent::AllowsAds()) co_await WaitUntil{[] { return AdConsent::AllowsAds(); }};
    // The wait is over, so the handle is cleared and bannerRequestPending turns false even when no
    // ads manager exists.
    pendingBanner_ = RoutineHandle{};
    if (GoogleMobileAdsManager::instance != nullptr)
        GoogleMobileAdsManager::instance->LoadBannerAds();
}

void HomeUIManager::OnPlayClick() {
    SoundManager::Get()->PlayClickSound();
    SetStartLoadBanner(false);
    // Only the first press on this instance picks the highest level; later presses keep whatever
    // LevelSelected holds by then.
    if (!inititialze) {
        GameManager::LevelSelected = UserData::Data.HighestLevel;
        inititialze = true;
    }
    ScreenManager::TranslateToScreen("Gameplay");
}

}  // namespace tug
