#pragma once
// Application-wide state that is not tied to a screen: the game phase and the screen shown.
#include <optional>

#include "engine/core/component.h"

namespace tug {

enum class GAMEPHASE { UNPLAY = 0, PLAYING = 1, PAUSE = 2, LOSE = 3, WIN = 4 };
enum class SCREEN { LOADING = 0, HOME = 1, GAME = 2, CHALLENGE = 3 };

/// Holds the state statically; its component survives scene changes and sets up the engine.
class Global : public Component {
  public:
    static bool IsPhase(GAMEPHASE value) { return phase == value; }
    static void SetPhase(GAMEPHASE value) { phase = value; }
    static bool IsScreen(SCREEN value) { return currentScreen == value; }
    static void SetScreen(SCREEN value) { currentScreen = value; }
    static GAMEPHASE Phase() { return phase; }
    static SCREEN Screen() { return currentScreen; }

    /// Declared for challenge levels; nothing uses it.
    static inline std::optional<int> CurrentChallengeLevel;

    /// Back to the start-of-run state (new runs and tests).
    static void ResetState() {
        phase = GAMEPHASE::UNPLAY;
        currentScreen = SCREEN::LOADING;
        CurrentChallengeLevel.reset();
    }

    void Awake() override;

  private:
    static inline GAMEPHASE phase = GAMEPHASE::UNPLAY;
    static inline SCREEN currentScreen = SCREEN::LOADING;
};

}  // namespace tug
