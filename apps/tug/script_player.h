#pragma once
// Plays a parsed script against the running game, one frame at a time.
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
    virtual void Key(const std::string& name) = 0;
    virtual void SetNetwork(bool on) = 0;
    virtual void SetBackground(bool background) = 0;
    virtual bool Screenshot(const std::string& file, std::string& error) = 0;
    virtual void Quit() = 0;
    virtual bool Sdk(const std::vector<std::string>& words, std::string& error) = 0;
};

class ScriptPlayer {
  public:
    ScriptPlayer(std::vector<ScriptStep> steps, std::string sourceName, ScriptHost& host);

    /// Runs every step due at `gameTime` (seconds) and moves a drag in progress. Call once per
    /// frame, before the frame runs.
    void Update(double gameTime);
    bool finished() const { return next_ >= steps_.size() && !drag_ && !releaseNextFrame_; }
    /// "FILE:LINE: problem" once a step failed; the runner stops with it.
    const std::string& error() const { return error_; }

  private:
    void Run(const ScriptStep& step, double gameTime);
    void Fail(const ScriptStep& step, const std::string& problem);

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
};

}  // namespace tug
