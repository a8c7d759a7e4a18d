#include "apps/tug/script_player.h"

#include <algorithm>

#include "engine/log/trace.h"

namespace tug {
namespace {
const char* CommandName(ScriptCommand c) {
    switch (c) {
        case ScriptCommand::Tap:
            return "tap";
        case ScriptCommand::Press:
            return "press";
        case ScriptCommand::Move:
            return "move";
        case ScriptCommand::Release:
            return "release";
        case ScriptCommand::Drag:
            return "drag";
        case ScriptCommand::Click:
            return "click";
        case ScriptCommand::Key:
            return "key";
        case ScriptCommand::Network:
            return "network";
        case ScriptCommand::Background:
            return "background";
        case ScriptCommand::Foreground:
            return "foreground";
        case ScriptCommand::Screenshot:
            return "screenshot";
        case ScriptCommand::Quit:
            return "quit";
        case ScriptCommand::Sdk:
            return "sdk";
    }
    return "?";
}
}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, std::string sourceName, ScriptHost& host)
    : steps_(std::move(steps)), sourceName_(std::move(sourceName)), host_(host) {}

void ScriptPlayer::Fail(const ScriptStep& step, const std::string& problem) {
    if (error_.empty()) error_ = sourceName_ + ":" + std::to_string(step.line) + ": " + problem;
}

void ScriptPlayer::Update(double gameTime) {
    if (!error_.empty()) return;
    if (releaseNextFrame_) {
        host_.PointerUp();
        releaseNextFrame_ = false;
    }
    if (drag_) {
        double t = drag_->duration > 0 ? (gameTime - drag_->start) / drag_->duration : 1.0;
        t = t >= 1.0 - 1e-6 ? 1.0 : std::clamp(t, 0.0, 1.0);
        ScriptPoint p{drag_->from.x + static_cast<float>(t) * (drag_->to.x - drag_->from.x),
                      drag_->from.y + static_cast<float>(t) * (drag_->to.y - drag_->from.y)};
        host_.PointerMove(p);
        if (t >= 1.0) {
            releaseNextFrame_ = true;
            drag_.reset();
        }
    }
    // A small tolerance: step times are decimal, frame times are sums of 1/60.
    while (next_ < steps_.size() && steps_[next_].time <= gameTime + 1e-6 && error_.empty()) {
        const ScriptStep& step = steps_[next_++];
        Trace::Emit("script", {{"line", step.line}, {"command", CommandName(step.command)}});
        Run(step, gameTime);
    }
}

void ScriptPlayer::Run(const ScriptStep& step, double gameTime) {
    std::string problem;
    ScriptPoint p;
    switch (step.command) {
        case ScriptCommand::Tap:
        case ScriptCommand::Press:
        case ScriptCommand::Move:
            if (!host_.Locate(step.target, p, problem)) return Fail(step, problem);
            if (step.command == ScriptCommand::Move) {
                host_.PointerMove(p);
            } else {
                host_.PointerDown(p);
                releaseNextFrame_ = step.command == ScriptCommand::Tap;
            }
            return;
        case ScriptCommand::Release:
            host_.PointerUp();
            return;
        case ScriptCommand::Drag: {
            ScriptPoint to;
            if (!host_.Locate(step.target, p, problem) || !host_.Locate(step.to, to, problem))
                return Fail(step, problem);
            host_.PointerDown(p);
            drag_ = Drag{p, to, gameTime, step.duration};
            return;
        }
        case ScriptCommand::Click:
            if (!host_.ClickButton(step.text, problem)) Fail(step, problem);
            return;
        case ScriptCommand::Key:
            host_.Key(step.text);
            return;
        case ScriptCommand::Network:
            host_.SetNetwork(step.on);
            return;
        case ScriptCommand::Background:
            host_.SetBackground(true);
            return;
        case ScriptCommand::Foreground:
            host_.SetBackground(false);
            return;
        case ScriptCommand::Screenshot:
            if (!host_.Screenshot(step.text, problem)) Fail(step, problem);
            return;
        case ScriptCommand::Quit:
            host_.Quit();
            return;
        case ScriptCommand::Sdk:
            if (!host_.Sdk(step.words, problem)) Fail(step, problem);
            return;
    }
}

}  // namespace tug
