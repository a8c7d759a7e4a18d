#pragma once
// LevelTools: what `--level N`, `--bonus N` and `--watch` add to a run, behind two hooks of the
// game's loop (after the first scene is built, and once per frame).
#include <memory>
#include <string>

#include "apps/tug/command_line.h"
#include "apps/tug/level_start.h"
#include "apps/tug/level_watch.h"

namespace tug {

class LevelTools {
  public:
    /// None when the run asks for none of them.
    static std::unique_ptr<LevelTools> Make(const RunOptions& options);

    /// Right after the first scene is built.
    void Begin() { start_.Begin(); }
    /// Once per frame, before the frame runs, with the real time in seconds. False, with
    /// `error`, when the run cannot go on.
    bool Frame(double realSeconds, std::string& error);
    /// True while it needs every frame: the level not started yet, or files being watched.
    bool busy() const { return !start_.started() || watch_; }

  private:
    LevelTools(int number, bool bonus, bool watch) : start_(number, bonus), watch_(watch) {}

    LevelStart start_;
    bool watch_;
    LevelWatch watcher_;
};

}  // namespace tug
