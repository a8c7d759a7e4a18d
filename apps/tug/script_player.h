#pragma once
// Plays a parsed script against the running game, one frame at a time.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/tug/script.h"

namespace tug {

/// What a script can do to the running game; the runner implements it over the engine.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    /// Screen point (pixels, y down) of a target; false with a message when it cannot be found.
    virtual bool Locate(const ScriptTarget& target, ScriptPoint& out, std::string& error) = 0;
    virtual void PointerDown(ScriptPoint p) = 0;
    virtual void PointerMove(ScriptPoint p) = 0;
    virtual void PointerUp() = 0;
    virtual bool ClickButton(const std::string& path, std::string& error) = 0;
    /// The screen point (pixels, y down) of the middle of the UI button at `path` when a player
    /// could press it there now: active, interactable, drawn visibly, and the topmost thing at
    /// that point. False with the reason otherwise.
    virtual bool LocateControl(const std::string& path, ScriptPoint& out, std::string& error) {
        (void)path;
        (void)out;
        error = "touch is not supported here";
        return false;
    }
    virtual void Key(const std::string& name) = 0;
    virtual void SetNetwork(bool on) = 0;
    virtual void SetBackground(bool background) = 0;
    virtual bool Screenshot(const std::string& file, std::string& error) = 0;
    virtual void Quit() = 0;
    virtual bool Sdk(const std::vector<std::string>& words, std::string& error) = 0;
    /// The instance id of the object at `path` when a player could act on it now (active; a
    /// button also pressable, not covered), else 0.
    virtual std::uint64_t ShownObject(const std::string& path) = 0;
    /// The folder of the recorded level solutions that `solve` plays.
    virtual std::string SolutionsFolder() = 0;
};

class ScriptPlayer {
  public:
    ScriptPlayer(std::vector<ScriptStep> steps, std::string sourceName, ScriptHost& host);

    /// Runs every step due at `gameTime` (seconds) and moves a drag in progress. Call once per
    /// frame, before the frame runs.
    void Update(double gameTime);
    bool finished() const {
        return next_ >= steps_.size() && !drag_ && !releaseNextFrame_ && !wait_;
    }
    /// "FILE:LINE: problem" once a step failed; the runner stops with it.
    const std::string& error() const { return error_; }

  private:
    /// A recorded solution from its start tap on, with times relative to that tap.
    struct Solution {
        std::string file;
        std::string startPath;  ///< the object its start tap is on
        double lead = 0.0;      ///< from its first step (the press that shows the level) to the tap
        double span = 0.0;      ///< from the tap to its end (its `quit`, else its last move)
        std::vector<ScriptStep> steps;
    };

    void Run(const ScriptStep& step, double gameTime);
    void Fail(const ScriptStep& step, const std::string& problem);
    /// Checks the wait in progress; true once it is over and the script goes on.
    bool Resume(double gameTime);
    /// Reads the solutions folder once; false (with the script failed) when it has none.
    bool LoadSolutions(const ScriptStep& step);
    /// Puts `solution` in the script at script time `now`, delaying the steps after it.
    void Splice(const Solution& solution, double now);

    struct Drag {
        ScriptPoint from, to;
        double start = 0.0, duration = 0.0;
    };

    std::vector<ScriptStep> steps_;
    std::string sourceName_;
    ScriptHost& host_;
    std::size_t next_ = 0;
    std::optional<Drag> drag_;
    bool releaseNextFrame_ = false;
    std::string error_;

    struct Wait {
        std::size_t step = 0;  ///< the await or solve step waiting
        double since = 0.0;    ///< game time it began
    };
    std::optional<Wait> wait_;
    /// Game seconds the script's own clock stood still in waits: its time is game time minus this.
    double shift_ = 0.0;
    std::optional<std::vector<Solution>> solutions_;
    /// The start object of the level solved last, which shows again when that level is won.
    std::uint64_t lastSolved_ = 0;
};

}  // namespace tug
