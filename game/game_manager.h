#pragma once
// GameManager: runs the level loop on the gameplay screen. It decides whether the next level is a
// normal or a bonus level, tells the in-game interface which header to show, instantiates the
// chosen template under RootTransform, scales it to the screen, logs the level events, and on
// completion records the progress.
//
//   GameManager::Get()->ResetLevel(false);   // throw the finished level away, start the next
//   GameManager::Get()->ReplayLevel(false);  // the same catalogue entry again, straight into play
//
// A bonus level is offered when exactly four normal levels were completed since the manager was
// created (or since the last bonus level started), bonus levels are left and the level was not
// picked from the level list. Nothing here is stored: every run starts with a count of 0.
#include <string>

#include "app/mono_singleton.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/level.h"

namespace tug {

enum class GameStatus { New = 0, Continue = 1 };

class GameManager : public MonoSingleton<GameManager> {
  public:
    /// Completed normal levels after which a bonus level is offered.
    static constexpr int kLevelsBeforeBonus = 4;

    /// Whether a level is in progress.
    static inline GameStatus Status = GameStatus::New;
    /// 1-based number of the normal level being played, or to be played next.
    static inline int LevelSelected = 0;

    static void SelectLevel(int level) { LevelSelected = level; }
    /// Back to the start-of-run state (a new run in the same process, and tests).
    static void ResetState() {
        Status = GameStatus::New;
        LevelSelected = 0;
    }

    // ---- set in the scene ----
    /// Parent of the level instance.
    Ref<Transform> RootTransform;

    /// The catalogue entry being played.
    Level CurrentLevel;
    /// The current level is a bonus level.
    bool isBonusLevel = false;

    /// Each time the gameplay screen is shown: starts a level when none is in progress; a level
    /// left in progress is resumed as it was.
    void OnEnable() override;

    /// Starts the next level, normal or bonus. `isPickedLevel`: chosen in the level list.
    void InitializeLevel(bool isPickedLevel);
    /// Starts bonus level `index` (0-based) at once, whatever the count of completed levels; for
    /// a run that begins in a bonus level. Nothing is saved.
    void StartBonusLevel(int index);
    /// Throws the current instance away (at the end of the frame) and starts the next level.
    void ResetLevel(bool isPickedLevel);
    /// Rebuilds the same catalogue entry; `start` false goes straight into play (no start screen).
    void ReplayLevel(bool start);
    /// Records the completion of the current level. Its instance stays until the next ResetLevel.
    void OnCompleteLevel();
    /// Normal levels completed since the manager was created or the last bonus level started.
    int GetLevelCount() const { return levelCount; }

    /// The live level instance (none before the first level and once it has been destroyed).
    GameObject* LevelObject() const { return levelObject.get(); }
    /// 0-based index of CurrentLevel in its list, kept for replays.
    int CurrentLevelIndex() const { return currentLevelIndex; }

    static void Reflect(TypeBuilder<GameManager>& t);

  private:
    /// Instantiates CurrentLevel under RootTransform into levelObject and applies the screen's
    /// balance ratio. False (with one error line) when there is nothing to instantiate.
    bool SpawnCurrentLevel();
    /// True when the catalogue can serve a level; logs one error line otherwise.
    static bool HasCatalogue();

    Ref<GameObject> levelObject;
    int currentLevelIndex = 0;
    int levelCount = 0;
};

}  // namespace tug
