#pragma once
// A headless gameplay screen for the level behaviours: 540 x 960 screen, main camera at
// (0, 0, -10) with half-height 5 (96 pixels per world unit, world origin at screen (270, 480)),
// physics, tweens, pointer input, a recording audio device, test OS services, the shared guide
// line, a popup manager with its white mask, the in-game interface and the game manager, and
// the trace recorded so that a won level ("level_won") can be counted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/os/os.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/world_test.h"
#include "game/game_ui_manager.h"
#include "mechanics/drag/line_drawer.h"

namespace tug::testing {

class BehaviourTest : public WorldTest {
  protected:
    static constexpr float kPixelsPerUnit = 96.0f;

    BehaviourTest();
    ~BehaviourTest() override;

    static Vector2 ScreenOf(Vector2 worldPoint) {
        return {270.0f + worldPoint.x * kPixelsPerUnit, 480.0f + worldPoint.y * kPixelsPerUnit};
    }
    /// The pointer goes down at a world point; one frame runs.
    void Press(Vector2 at);
    /// The pointer moves to a world point; one frame runs.
    void MoveTo(Vector2 at);
    /// The pointer lifts; one frame runs.
    void Release();

    /// A static box (tag, trigger or solid) at a world point.
    GameObject* MakeBox(const char* name, Vector2 at, Vector2 size, bool trigger,
                        const char* tag = "Untagged");
    /// A dynamic ball of radius 0.25 at a world point, with gravity `gravity`.
    GameObject* MakeBall(const char* name, Vector2 at, const char* tag = "Untagged",
                         float gravity = 0.0f);

    /// "level_won" lines of the trace so far.
    int LevelsWon() const;
    /// The completion picture of the in-game interface is shown.
    bool CompletePictureShown() const { return imageComplete->activeSelf(); }
    /// The completion screen is up (the interface's OnCompleteLevel has run).
    bool CompletionScreenShown() const { return headerComplete->activeSelf(); }
    /// Plays an effect clip count on the recording device.
    int SoundsPlayed(const char* clip) const;
    int SoundsStopped(const char* clip) const;

    ScopedTestOs os;
    NullAudioDevice* device = nullptr;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>("Main");
    std::unique_ptr<PreferenceStore> prefs;
    InputSystem* input = nullptr;
    LineRenderer* guideLine = nullptr;
    GameUIManager* ui = nullptr;
    GameObject* imageComplete = nullptr;
    GameObject* headerComplete = nullptr;
    std::vector<std::string> trace;
};

}  // namespace tug::testing
