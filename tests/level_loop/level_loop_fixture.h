#pragma once
// A headless gameplay screen for the level loop: 1080 x 1920 screen, main camera at (0, 0, -10)
// with half-height 5 (192 pixels per world unit, world origin at screen (540, 960)), tweens,
// physics, pointer and UI input, a recording audio device with a countable click, a popup manager
// with its overlay and white mask (no dialogs), a shared guide line, an analytics manager
// recording into memory, and a preference store of its own in the world's data folder.
//
// BuildGameplay makes the screen root "Gameplay" (inactive, as a screen root is stored) with
// the interface objects of the in-game header, a level parent and the game manager; ShowGameplay
// activates it as the screen manager would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/os/os.h"
#include "engine/render/camera.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/world_test.h"
#include "game/game_manager.h"
#include "game/game_ui_manager.h"
#include "game/level.h"
#include "sdk/analytics/analytics.h"
#include "services/analytics/analytics_manager.h"

namespace tug::testing {

class LevelLoopTest : public WorldTest {
  protected:
    LevelLoopTest();
    ~LevelLoopTest() override;

    /// A catalogue of small levels "L1".."Ln" and bonus levels "B1".."Bm". Each has a start
    /// screen "Start" (children "Open", "End" inactive, and "Button": a 1 x 1 collider with the
    /// Play component at `button`) and an inactive playing field "Field"; its LevelName is
    /// "Name L1" and so on.
    static std::shared_ptr<LevelSO> MakeCatalogue(int levels, int bonusLevels,
                                                  Vector2 button = {0.0f, -2.0f});

    /// Builds the gameplay screen around `catalogue` (inactive until ShowGameplay).
    void BuildGameplay(std::shared_ptr<LevelSO> catalogue);
    void ShowGameplay() { gameplay->SetActive(true); }
    void HideGameplay() { gameplay->SetActive(false); }

    /// The level won and the next-level button pressed, as far as the game manager sees it:
    /// OnCompleteLevel, then ResetLevel(false), then one frame.
    void CompleteAndNext();
    /// Name of the live level instance ("" when none).
    std::string CurrentLevelName() const;
    /// The live level instance's child `index` (0 start screen, 1 playing field).
    GameObject* LevelChild(int index) const;

    /// A tap (press, one frame, release, one frame) at a world point.
    void Tap(Vector2 worldPoint);
    /// A drag from one world point to another: press, `frames` frames of even moves, `hold`
    /// frames held still at the end, release, one frame.
    void Drag(Vector2 from, Vector2 to, int frames, int hold = 0);
    /// The screen point of a world point through the main camera.
    Vector2 ScreenOf(Vector2 worldPoint) const;
    /// The white mask of the screen transitions (always there once the popup manager is).
    float WhiteAlpha() const;
    bool WhiteActive() const;

    int Clicks() const { return device->CountEvents(AudioEventKind::Play, "click"); }
    int Events(const char* name) const { return analytics.Count(name); }
    /// The "level" parameter of the last event of that name ("" when none).
    std::string LastLevelOf(const char* name) const;

    ScopedTestOs os;
    NullAudioDevice* device = nullptr;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>("Main");
    std::unique_ptr<PreferenceStore> prefs;
    RecordingAnalytics analytics;
    InputSystem* input = nullptr;
    Camera* camera = nullptr;

    GameObject* gameplay = nullptr;
    Transform* levelRoot = nullptr;
    GameManager* game = nullptr;
    GameUIManager* ui = nullptr;
    GameObject* header = nullptr;
    GameObject* headerIngame = nullptr;
    GameObject* headerComplete = nullptr;
    GameObject* buttonComplete = nullptr;
    GameObject* buttonHelp = nullptr;
    GameObject* buttonContinue = nullptr;
    GameObject* imageComplete = nullptr;
    GameObject* screenBonus = nullptr;
};

}  // namespace tug::testing
