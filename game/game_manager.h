#pragma once
// GameManager: runs the level loop on the gameplay screen. The level loop itself arrives with the
// gameplay screen; the two static values the rest of the game reads are here from the start.
#include "app/mono_singleton.h"

namespace tug {

enum class GameStatus { New = 0, Continue = 1 };

class GameManager : public MonoSingleton<GameManager> {
  public:
    /// Whether a level is in progress.
    static inline GameStatus Status = GameStatus::New;
    /// 1-based number of the normal level being played, or to be played next.
    static inline int LevelSelected = 0;

    static void SelectLevel(int level) { LevelSelected = level; }
    static void ResetState() {
        Status = GameStatus::New;
        LevelSelected = 0;
    }
};

}  // namespace tug
