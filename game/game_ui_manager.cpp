/*
 * Switches the gameplay screen between its states and turns button presses into level changes. The
 * state operations toggle scene objects at once, while most button handlers hand a callback to
 * Interstitial or Rewarded, and many go on to White, so GameManager or Play acts only after the ad
 * and under the white screen. Callbacks can run after this object is gone, so those that use it
 * hold a Ref, tested in the callback itself or in White. Level number, win status and progress are
 * shared static state, read when needed rather than kept here.
 */
#include "game/game_ui_manager.h"

#include <spdlog/fmt/fmt.h>

#include "app/global.h"
#include "audio/sound_manager.h"
#include "effects/pooling/effect.h"
#include "engine/core/reflect.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/play.h"
#include "game/setting_data.h"
#include "game/user_data.h"
#include "mechanics/drag/line_drawer.h"
#include "monetisation/ads_manager.h"
#include "monetisation/google_mobile_ads_manager.h"
#include "popups/dialogs/popup_pause.h"
#include "popups/dialogs/popup_select_level.h"
#include "popups/framework/popup_manager.h"
#include "services/analytics/analytics_manager.h"

namespace tug {

TUG_COMPONENT(GameUIManager, Component)

void GameUIManager::Reflect(TypeBuilder<GameUIManager>& t) {
    // The strings are independent of the C++ identifiers, so renaming a member leaves its
    // registered name as it was.
    t.field("MaskBlock", &GameUIManager::MaskBlock)
        .field("ButtonComplete", &GameUIManager::ButtonComplete)
        .field("ButtonHelp", &GameUIManager::ButtonHelp)
        .field("ButtonContinueLevel", &GameUIManager::ButtonContinueLevel)
        .field("Header", &GameUIManager::Header)
        .field("HeaderIngame", &GameUIManager::HeaderIngame)
        .field("HeaderCompleteLevel", &GameUIManager::HeaderCompleteLevel)
        .field("ImageComplete", &GameUIManager::ImageComplete)
        .field("ScreenBonusLevel", &GameUIManager::ScreenBonusLevel)
        .field("Textlevel", &GameUIManager::Textlevel)
        .field("rateManager", &GameUIManager::rateManager)
        .field("CompleteSound", &GameUIManager::CompleteSound)
        .method("OnLevelStart", &GameUIManager::OnLevelStart)
        .method("OnLevelBonusStart", &GameUIManager::OnLevelBonusStart)
        .method("OnCompleteLevel", &GameUIManager::OnCompleteLevel)
        .method("SetLevelName", &GameUIManager::SetLevelName)
        .method("EnableBlockMask", &GameUIManager::EnableBlockMask)
        .method("EnableCompleteImage", &GameUIManager::EnableCompleteImage)
        .method("EnableButtonComplete", &GameUIManager::EnableButtonComplete)
        .method("EnableHeaderPanel", &GameUIManager::EnableHeaderPanel)
        .method("EnableHeaderIngame", &GameUIManager::EnableHeaderIngame)
        .method("EnableScreenBonusLevel", &GameUIManager::EnableScreenBonusLevel)
        .method("EnableButtonContinue", &GameUIManager::EnableButtonContinue)
        .method("OnHomeClick", &GameUIManager::OnHomeClick)
        .method("OnBackClick", &GameUIManager::OnBackClick)
        .method("OnSkipClick", &GameUIManager::OnSkipClick)
        .method("OnSelectableLevelsClick", &GameUIManager::OnSelectableLevelsClick)
        .method("OnHelpClick", &GameUIManager::OnHelpClick)
        .method("OnPlayBonusLevelClick", &GameUIManager::OnPlayBonusLevelClick)
        .method("OnContinueClick", &GameUIManager::OnContinueClick)
        .method("OnCompleteClick", &GameUIManager::OnCompleteClick)
        .method("OnReplayClick", &GameUIManager::OnReplayClick)
        .method("OnParkourLevelClick", &GameUIManager::OnParkourLevelClick);
}

void GameUIManager::OnEnable() {
    PopupSystem::PopupManager::Get()->UpdateCanvasCamera();
    Global::SetScreen(SCREEN::GAME);
    Global::SetPhase(GAMEPHASE::PLAYING);
    // The ad manager keeps an unearned reward's action only for the level it was asked on.
    Ref<GameUIManager> self(this);
    // The callback sits in a static member and can outlive this object, so it tests the Ref and
    // answers with an empty string once the object is gone. It works the level out on each call,
    // so later level changes need no new registration.
    AdsManager::levelInPlay = [self] { return self ? LevelInPlay() : std::string(); };
}

std::string GameUIManager::LevelInPlay() {
    // A won level is finished even while its completion screen is still up.
    if (GameManager::Status != GameStatus::Continue) return "";
    const GameManager* game = GameManager::Get();
    // The bonus index counts from 0 and is shifted for display: index 4 gives "bonus level 5".
    // LevelSelected already counts from 1 and is used as it is.
    if (game->isBonusLevel) return fmt::format("bonus level {0}", game->CurrentLevelIndex() + 1);
    return fmt::format("level {0}", GameManager::LevelSelected);
}

// GameManager::LevelSelected must already hold the new level's number, because both the title and
// the hint button are derived from it.
void GameUIManager::OnLevelStart() {
    SetTitle(fmt::format("Level {0}", GameManager::LevelSelected));
    SetActive(HeaderCompleteLevel, false);
    // This also brings back the button that ActiveHelpObject hid after a hint was used.
    SetActive(ButtonHelp, GameManager::LevelSelected > 1);  // level 1 has no hint
    EnableBlockMask(false);
    SetActive(ButtonComplete, false);
    SetActive(HeaderIngame, false);
    SetActive(Header, true);
    EnableCompleteImage(false);
    SetActive(ScreenBonusLevel, false);
    // The rating panel decides by its own counter whether this is the moment.
    if (UserData::Data.HighestLevel > 1) {
        if (Vesk::Rate::RateManager* rate = rateManager.get()) rate->ShowPopup(false);
    }
}

void GameUIManager::OnLevelBonusStart() {
    SetTitle("");
    SetActive(HeaderCompleteLevel, false);
    EnableBlockMask(false);
    SetActive(ButtonComplete, false);
    SetActive(ScreenBonusLevel, true);
    SetActive(Header, false);
    SetActive(HeaderIngame, false);
    // The offer covers the bonus level loaded behind it: its presses must not reach the level.
    if (InputSystem* input = InputSystem::Current()) {
        // The filter captures the offer's Ref and not this object, so it stays usable after the
        // interface is destroyed. It checks visibility each time it is asked, so hiding the offer
        // or one of its parents lifts the block without removing the filter.
        input->SetPressFilter("bonus offer", [offer = ScreenBonusLevel](Vector2) {
            return offer && offer->activeInHierarchy();
        });
    }
    // OnPlayBonusLevelClick and OnContinueClick hide these ads again.
    if (AdsManager* ads = AdsManager::instance) ads->ShowMRECsBottom();
}

void GameUIManager::OnCompleteLevel() {
    if (AdsManager* ads = AdsManager::instance) ads->ShowMRECsBottom();
    // The mask raised by OnParkourLevelClick has to be lifted here, otherwise ButtonComplete would
    // be visible but could not be pressed. The same call takes down the completion picture.
    EnableBlockMask(false);
    SetActive(Header, false);
    SetActive(HeaderIngame, false);
    SetActive(ButtonComplete, true);
    SetActive(ButtonContinueLevel, false);
    SetActive(HeaderCompleteLevel, true);
    // The gameplay scene holds the effect manager; a screen built without one has no fireworks
    // (rather than a stand-in manager without pools).
    if (FindObjectOfType<EffectManager>() != nullptr) EffectManager::Get()->SpawnFireworkEffect();
    SetTitle("");
}

void GameUIManager::SetLevelName() {
    SetTitle(GameManager::Get()->CurrentLevel.LevelName);
}

// Shows or hides the picture without its sound; EnableCompleteImage is the call that plays it.
// Without a mask in the scene the picture still switches.
void GameUIManager::EnableBlockMask(bool value) {
    if (CanvasGroup* mask = MaskBlock.get()) mask->blocksRaycasts = value;
    SetActive(ImageComplete, value);
}

void GameUIManager::EnableCompleteImage(bool value) {
    if (value && CompleteSound) SoundManager::Get()->PlaySfxNoRewind(CompleteSound);
    SetActive(ImageComplete, value);
}

std::string GameUIManager::Title() const {
    const Text* label = Textlevel.get();
    return label != nullptr ? label->text() : std::string();
}

void GameUIManager::SetTitle(std::string text) {
    if (Text* label = Textlevel.get()) label->setText(std::move(text));
}

// ---- buttons ----

void GameUIManager::Interstitial(const char* placement, Action done) {
    // Without an ad manager the callback runs inside this call, so a handler must have finished
    // its own preparation before calling.
    if (AdsManager* ads = AdsManager::instance) {
        ads->ShowAdUnit(std::move(done), placement, nullptr, false);
    } else {
        done();  // no ad to pass: the button acts at once
    }
}

void GameUIManager::Rewarded(Action done) {
    // There is no fallback as in Interstitial: without an ad manager the callback is dropped, so a
    // reward is not handed out for free.
    if (AdsManager* ads = AdsManager::instance) {
        ads->ShowRewardVideo(std::move(done), "");
    } else {
        Log::Warning("GameUIManager: no ad manager; a rewarded video cannot be shown");
    }
}

void GameUIManager::ReloadBanner() {
    if (GoogleMobileAdsManager* banners = GoogleMobileAdsManager::instance) {
        banners->LoadBannerAds();
    }
}

// Tests that this object still exists right before running the steps, so a step may use a captured
// self without testing it again, as OnBackClick does. With a delay of 0 the steps run about 0.5 s
// after the call, at the middle of the transition.
void GameUIManager::White(float delay, Action steps) {
    Ref<GameUIManager> self(this);
    PopupSystem::PopupManager::Get()->WhiteScreenTranslate(kWhiteDuration, delay,
                                                           [self, steps = std::move(steps)] {
                                                               if (self) steps();
                                                           });
}

void GameUIManager::ActiveHelpObject() {
    GameObject* help = GameObject::FindWithTag("Help object");
    // The null test must come first, since the child count is read through the same pointer. A
    // tagged object without children counts as having no hint.
    if (help == nullptr || help->transform()->childCount() == 0) {
        Log::Error("GameUIManager: the level has no object tagged 'Help object' with a hint");
    } else {
        help->transform()->GetChild(0)->gameObject()->SetActive(true);
    }
    // Hidden in both branches, so the player is not offered another rewarded video for this hint
    // until the button is shown again.
    SetActive(ButtonHelp, false);
}

void GameUIManager::OnHomeClick() {
    SoundManager::Get()->PlayClickSound();
    PopupSystem::PopupPause::Get()->Open();
}

void GameUIManager::OnBackClick() {
    SoundManager::Get()->PlayClickSound();
    Ref<GameUIManager> self(this);
    Interstitial("back_ingame", [self] {
        if (!self) return;
        ReloadBanner();
        self->White(0.0f, [self] {
            GameManager* game = GameManager::Get();
            // Whether this is a bonus level is decided at full white, not at the press. A bonus
            // level is left through ResetLevel, while a normal level stays loaded and only returns
            // to its start screen.
            if (game->isBonusLevel) {
                game->ResetLevel(false);
                self->SetActive(self->Header, true);
                self->SetActive(self->HeaderIngame, false);
            } else {
                Play::Get()->BackToStartScreen();
                // Starting play replaced the title with the level's own name, so the numbered
                // title has to be restored.
                self->SetTitle(fmt::format("Level {0}", GameManager::LevelSelected));
            }
        });
    });
}

void GameUIManager::OnSkipClick() {
    SoundManager::Get()->PlayClickSound();
    Ref<GameUIManager> self(this);
    Rewarded([self] {
        if (!self) return;
        ReloadBanner();
        // These are GameManager's methods; the OnCompleteLevel of this class is not called, so a
        // skip does not go through the completion screen.
        self->White(0.0f, [] {
            // A skip counts as a completion: progress, "level_win" and the bonus count.
            GameManager::Get()->OnCompleteLevel();
            GameManager::Get()->ResetLevel(false);
        });
    });
}

void GameUIManager::OnSelectableLevelsClick() {
    SoundManager::Get()->PlayClickSound();
    Interstitial("list_level", [] {
        ReloadBanner();
        PopupSystem::PopupSelectLevel::Get()->Open();
    });
}

void GameUIManager::OnHelpClick() {
    SoundManager::Get()->PlayClickSound();
    Ref<GameUIManager> self(this);
    Rewarded([self] {
        if (!self) return;
        ReloadBanner();
        // The hint appears directly, without a white transition, because the level stays as it is.
        self->ActiveHelpObject();
    });
}

void GameUIManager::OnPlayBonusLevelClick() {
    SoundManager::Get()->PlayClickSound();
    if (AdsManager* ads = AdsManager::instance) ads->HideMRECs();
    // White is not used here because PlayBonusLevel starts a white transition of its own.
    Rewarded([] {
        ReloadBanner();
        Play::Get()->PlayBonusLevel();
        if (AnalyticsManager* analytics = AnalyticsManager::instance.get()) {
            // The second number is one past the stored bonus progress: with LevelSelected 12 and
            // HighestBonusLevel 2 the event carries "12.3".
            analytics->LogPlayLevelBonusEvent(fmt::format("{0}.{1}", GameManager::LevelSelected,
                                                          UserData::Data.HighestBonusLevel + 1));
        }
    });
}

void GameUIManager::OnContinueClick() {
    SoundManager::Get()->PlayClickSound();
    if (AdsManager* ads = AdsManager::instance) ads->HideMRECs();
    Ref<GameUIManager> self(this);
    Interstitial("countinue", [self] {
        if (!self) return;
        ReloadBanner();
        // Unlike OnSkipClick, this calls ResetLevel alone and records no completion of its own.
        self->White(0.0f, [] { GameManager::Get()->ResetLevel(false); });
    });
}

void GameUIManager::OnCompleteClick() {
    SoundManager::Get()->PlayClickSound();
    if (AdsManager* ads = AdsManager::instance) ads->HideMRECs();
    Ref<GameUIManager> self(this);
    Interstitial("complete_click", [self] {
        if (!self) return;
        // When the next level is the bonus offer, or no bonus level is left, the banner stays
        // as it is.
        const LevelManager* levels = LevelManager::Get();
        // Both conditions must hold. With 5 bonus levels and a stored HighestBonusLevel of 5, 5 <
        // 5 fails and the banner is left alone; an absent catalogue counts as 0 bonus levels and
        // ends the same way.
        if (GameManager::Get()->GetLevelCount() != GameManager::kLevelsBeforeBonus &&
            UserData::Data.HighestBonusLevel < levels->HighestBonusLevel()) {
            ReloadBanner();
        }
        self->White(0.0f, [] {
            // OnParkourLevelClick silenced the music for the completion screen. It returns only if
            // the player's switch is on, so a player who turned music off does not hear it again.
            if (SettingData::Get(SETTING::MUSIC)) SoundManager::Get()->Set(true, SoundType::Music);
            GameManager::Get()->ResetLevel(false);
        });
    });
}

void GameUIManager::OnReplayClick() {
    SoundManager::Get()->PlayClickSound();
    // Logged at the press, so the event does not depend on how the ad or the transition ends.
    if (AnalyticsManager* analytics = AnalyticsManager::instance.get()) {
        analytics->LogResetLevel(std::to_string(GameManager::LevelSelected));
    }
    Ref<GameUIManager> self(this);
    Interstitial("replay", [self] {
        if (!self) return;
        ReloadBanner();
        self->White(0.0f, [] { GameManager::Get()->ReplayLevel(false); });
    });
}

void GameUIManager::OnParkourLevelClick() {
    SoundManager::Get()->PlayClickSound();
    // The mask goes up before the wait so that no button can be pressed during the 2.5 s until
    // full white. It already shows the picture; the next call adds the sound.
    EnableBlockMask(true);
    EnableCompleteImage(true);
    Ref<GameUIManager> self(this);
    PopupSystem::PopupManager::Get()->WhiteScreenTranslate(kWhiteDuration, kWonWhiteDelay, [self] {
        if (!self) return;
        // All of this happens behind the white screen, so the player does not see the swap. The
        // guide line and the level's end state come first, then GameManager records the win, and
        // last this class shows the completion screen and lifts the mask.
        LineDrawer::Get()->EnableLine(false);
        Play::Get()->OnCompleteLevel();
        GameManager::Get()->OnCompleteLevel();
        self->OnCompleteLevel();
        // The music stays off until OnCompleteClick restores it.
        SoundManager::Get()->Set(false, SoundType::Music);
    });
}

}  // namespace tug
