#pragma once
// GameUIManager: the interface layer of the gameplay screen: the headers above the level, the
// completion screen, the bonus-level offer, the input-blocking mask and every button pressed
// during a level. Every object is set in the scene and may be left empty (an empty one is
// skipped).
//
// Interface states and what each operation leaves visible (- unchanged):
//
//   state                 Header HeaderIngame HeaderComplete ButtonComplete Image+block Bonus
//   normal level start     on      off          off            off           off        off
//   playing (Play)         off     on           -              -             -          -
//   bonus offer            off     off          off            off           off        on
//   won, before white      -       -            -              -             on         -
//   completion screen      off     off          on             on            off        -
//
// Most buttons are monetised: the press goes through an interstitial or a rewarded ad, and only
// the ad's completion carries out the effect, usually at full white under a 1 s transition:
//
//   handler                  before the ad   ad                         at completion
//   OnHomeClick              -               none                       pause popup
//   OnBackClick              -               interstitial "back_ingame" White(0): back to start
//   OnSkipClick              -               rewarded ""                White(0): complete, next
//   OnSelectableLevelsClick  -               interstitial "list_level"  level-select popup
//   OnHelpClick              -               rewarded ""                the level's hint
//   OnPlayBonusLevelClick    MREC hidden     rewarded ""                bonus play, logged
//   OnContinueClick          MREC hidden     interstitial "countinue"   White(0): next level
//   OnCompleteClick          MREC hidden     interstitial "complete_click" White(0): music, next
//   OnReplayClick            "level_replay"  interstitial "replay"      White(0): replay in play
//   OnParkourLevelClick      -               none                       the level-won sequence
//
// Every completion reloads the banner first (the next-level button only while no bonus offer is
// due and bonus levels are left). Without an ad manager an interstitial button acts at once and
// a rewarded one does nothing.
#include <functional>
#include <memory>
#include <string>

#include "app/mono_singleton.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "popups/rate/rate_manager.h"

namespace tug {

class GameUIManager : public MonoSingleton<GameUIManager> {
  public:
    // ---- set in the scene ----
    /// Full-screen mask; while it blocks touches no interface element can be pressed.
    Ref<CanvasGroup> MaskBlock;
    /// The completion screen's button that goes on to the next level.
    Ref<GameObject> ButtonComplete;
    /// The hint button (levels above 1).
    Ref<GameObject> ButtonHelp;
    /// Shown by a goal detector when its continue count is reached.
    Ref<GameObject> ButtonContinueLevel;
    /// The level header of a level's start screen.
    Ref<GameObject> Header;
    /// The header shown while a level is played.
    Ref<GameObject> HeaderIngame;
    /// The completion screen's header.
    Ref<GameObject> HeaderCompleteLevel;
    /// The picture announcing a won level.
    Ref<GameObject> ImageComplete;
    /// The bonus-level offer screen.
    Ref<GameObject> ScreenBonusLevel;
    /// The level title.
    Ref<Text> Textlevel;
    /// The rating panel, asked at every normal level start once level 1 has been passed.
    Ref<Vesk::Rate::RateManager> rateManager;
    /// Played when the completion picture is shown.
    std::shared_ptr<AudioClip> CompleteSound;

    /// Each time the gameplay screen is shown: the popup canvas follows the main camera, the
    /// screen is GAME with the phase PLAYING, and the ad manager learns which level is played.
    void OnEnable() override;

    // ---- state operations ----
    /// The start state of a normal level (called before each normal level is instantiated).
    void OnLevelStart();
    /// The bonus-level offer (called before a bonus level is instantiated).
    void OnLevelBonusStart();
    /// The completion screen (called at full white once a level is won).
    void OnCompleteLevel();
    /// Title = the current level's LevelName (empty when it has none).
    void SetLevelName();
    /// Touch blocking of the mask; the completion picture always goes with it.
    void EnableBlockMask(bool value);
    /// Shows (with its sound, not restarted while playing) or hides the completion picture.
    void EnableCompleteImage(bool value);
    void EnableButtonComplete(bool value) { SetActive(ButtonComplete, value); }
    void EnableHeaderPanel(bool value) { SetActive(Header, value); }
    void EnableHeaderIngame(bool value) { SetActive(HeaderIngame, value); }
    void EnableScreenBonusLevel(bool value) { SetActive(ScreenBonusLevel, value); }
    void EnableButtonContinue(bool value) { SetActive(ButtonContinueLevel, value); }

    /// The title text shown now (empty without a title label).
    std::string Title() const;

    // ---- button handlers (each plays the click sound first) ----
    void OnHomeClick();
    void OnBackClick();
    void OnSkipClick();
    void OnSelectableLevelsClick();
    void OnHelpClick();
    void OnPlayBonusLevelClick();
    void OnContinueClick();
    void OnCompleteClick();
    void OnReplayClick();
    void OnParkourLevelClick();

    /// Length of a button's white-screen transition, seconds (full white at delay + half).
    static constexpr float kWhiteDuration = 1.0f;
    /// The delay of the parkour handler's transition (full white 2.5 s after the press).
    static constexpr float kWonWhiteDelay = 2.0f;

    static void Reflect(TypeBuilder<GameUIManager>& t);

  private:
    using Action = std::function<void()>;
    /// The level in progress as the ad manager is told it ("level 3", "bonus level 1"; empty
    /// once it is won and before the next one starts).
    static std::string LevelInPlay();
    /// The level's hint: the first child of the object tagged "Help object", shown; the hint
    /// button hidden.
    void ActiveHelpObject();
    /// An interstitial opportunity at `placement` (subject to its interval); `done` runs once.
    static void Interstitial(const char* placement, Action done);
    /// A rewarded video; `done` runs only once the reward is granted.
    static void Rewarded(Action done);
    /// The banner rotation starts again.
    static void ReloadBanner();
    /// `steps` at full white of a 1 s white-screen transition after `delay` s, while this
    /// interface still exists.
    void White(float delay, Action steps);

    static void SetActive(const Ref<GameObject>& object, bool value) {
        if (GameObject* live = object.get()) live->SetActive(value);
    }
    void SetTitle(std::string text);
};

}  // namespace tug
