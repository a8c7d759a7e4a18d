#pragma once
// LevelStart: a run that begins in one level's start screen (`tug --level N`, `--bonus N`).
//
// The first scene is built as in any run, so the application-wide services are there, but its
// loading screen is set aside before it starts: no progress bar, no app-open ad, no home screen.
// The screen scenes load at once and the gameplay screen is shown with the level asked for. The
// saved progress is read as usual and left as it is; only what the player wins is saved.
#include <string>

#include "app/task.h"

namespace tug {

class LevelStart {
  public:
    /// `number` from 1; `bonus` picks it from the bonus list.
    LevelStart(int number, bool bonus) : number_(number), bonus_(bonus) {}

    /// Right after the first scene is built, before its first frame.
    void Begin();
    /// Once per frame, before the frame runs. False, with `error`, when the level cannot start.
    bool Update(std::string& error);
    /// True once the level's start screen is up.
    bool started() const { return started_; }

  private:
    int number_;
    bool bonus_;
    bool begun_ = false;
    bool started_ = false;
    Task scenes_;
};

/// Which level is loaded, for messages about objects a script did not find:
/// "level 17, Level17 from levels/level_17.json", "bonus level 2, ..." or "no level".
std::string LoadedLevelText();

}  // namespace tug
