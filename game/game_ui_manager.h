#pragma once
// GameUIManager: the interface layer of the gameplay screen: the headers above the level, the
// completion screen, the bonus-level offer and the input-blocking mask. This holds the state
// operations the game manager and the start controller call; every object is set in the scene
// and may be left empty (an empty one is skipped).
//
// Interface states and what each operation leaves visible (- unchanged):
//
//   state                 Header HeaderIngame HeaderComplete ButtonComplete Image+block Bonus
//   normal level start     on      off          off            off           off        off
//   bonus offer            off     off          off            off           off        on
//   completion screen      off     off          on             on            off        -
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

    /// Each time the gameplay screen is shown: the popup canvas follows the main camera, and the
    /// screen is GAME with the phase PLAYING.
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

    static void Reflect(TypeBuilder<GameUIManager>& t);

  private:
    static void SetActive(const Ref<GameObject>& object, bool value) {
        if (GameObject* live = object.get()) live->SetActive(value);
    }
    void SetTitle(std::string text);
};

}  // namespace tug
