#pragma once
// Play: the start controller on the tappable start object of every level template. A tap zooms
// the main camera into the start object while the screen turns white; at full white the start
// screen gives way to the playing field and the in-game header replaces the level header:
//
//   0 s      tap: click sound, white transition of 1.6 s starts (full white from 0.8 s to 0.9 s)
//   0.85 s   zoom done: camera back at (0, 0, -10) with its former size, playing field shown
//   0.9 s    the white fades out over the playing field
//
// A tap while a transition runs, or while a popup is showing, does nothing. The same controller
// switches the level to its end state, back to its start screen, and starts a bonus level.
#include "app/mono_singleton.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace tug {

class Play : public MonoSingleton<Play> {
  public:
    /// Length of the white-screen transition started by a tap, seconds.
    static constexpr float kWhiteDuration = 1.6f;
    /// Length of the camera zoom, seconds.
    static constexpr float kZoomDuration = 0.85f;
    /// Orthographic size the camera zooms to.
    static constexpr float kZoomSize = 2.0f;
    /// Where the main camera rests.
    static constexpr Vector3 kCameraRest{0.0f, 0.0f, -10.0f};

    // ---- set in the level template ----
    /// The level's start screen.
    Ref<GameObject> StartGameplay;
    /// The level's playing field.
    Ref<GameObject> Gameplay;
    /// Shown while the level is played.
    Ref<GameObject> Open;
    /// Shown once the level is completed.
    Ref<GameObject> End;

    /// A touch on the start object's collider starts play.
    void OnMouseDown() override;

    /// Shows the playing field and the level's name in the header.
    void OnPlay();
    /// Shows the level's end state (behind the completion screen) and hides the guide line.
    void OnCompleteLevel();
    /// Starts play of a bonus level (after its rewarded ad): the zoom without the popup check
    /// and the click sound.
    void PlayBonusLevel();
    /// Back to the start screen with the level header.
    void BackToStartScreen();

    /// A start transition is running.
    bool IsPlaying() const { return play; }

    static void Reflect(TypeBuilder<Play>& t);

  private:
    /// Steps 3 to 7 of a start: the white screen and the zoom, whose end swaps the screens.
    void StartTransition(bool bonus);
    /// The end of the zoom.
    void FinishTransition(bool bonus);

    bool play = false;
};

}  // namespace tug
