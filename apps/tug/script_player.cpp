#include "apps/tug/script_player.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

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
        case ScriptCommand::Touch:
            return "touch";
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
        case ScriptCommand::Await:
            return "await";
        case ScriptCommand::Solve:
            return "solve";
    }
    return "?";
}

// The end of a step: a drag keeps the pointer busy for its length.
double StepEnd(const ScriptStep& step) {
    // A drag at 2 lasting 1.5 ends at 3.5; other steps end when they start.
    return step.time + (step.command == ScriptCommand::Drag ? step.duration : 0.0);
}

// Stream formatting gives "60" where std::to_string would give "60.000000".
std::string Seconds(double s) {
    std::ostringstream text;
    text << s;
    return text.str();
}
}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, std::string sourceName, ScriptHost& host)
    : steps_(std::move(steps)), sourceName_(std::move(sourceName)), host_(host) {}

void ScriptPlayer::Fail(const ScriptStep& step, const std::string& problem) {
    // Steps spliced in from a solution carry their own file, so the line number is reported
    // against the file it counts in.
    const std::string& source = step.source.empty() ? sourceName_ : step.source;
    if (error_.empty()) error_ = source + ":" + std::to_string(step.line) + ": " + problem;
}

// The order matters: the release comes before new steps, so a tap due in this same Update presses
// a pointer that is already up. Release and drag also come before the wait, so they carry on while
// the script is held.
void ScriptPlayer::Update(double gameTime) {
    if (!error_.empty()) return;
    if (releaseNextFrame_) {
        host_.PointerUp();
        releaseNextFrame_ = false;
    }
    if (drag_) {
        // A drag of zero length goes straight to its end, which also avoids dividing by zero.
        double t = drag_->duration > 0 ? (gameTime - drag_->start) / drag_->duration : 1.0;
        // Within a millionth of the end counts as the end, so rounding in the frame times does not
        // cost an extra frame.
        t = t >= 1.0 - 1e-6 ? 1.0 : std::clamp(t, 0.0, 1.0);
        ScriptPoint p{drag_->from.x + static_cast<float>(t) * (drag_->to.x - drag_->from.x),
                      drag_->from.y + static_cast<float>(t) * (drag_->to.y - drag_->from.y)};
        host_.PointerMove(p);
        if (t >= 1.0) {
            // The release waits for the next Update, so the pointer is first reported at the end
            // point while still held.
            releaseNextFrame_ = true;
            drag_.reset();
        }
    }
    if (wait_ && !Resume(gameTime)) return;
    // A small tolerance: step times are decimal, frame times are sums of 1/60.
    while (next_ < steps_.size() && steps_[next_].time <= gameTime - shift_ + 1e-6 &&
           error_.empty()) {
        // next_ moves on before the step runs, because Splice inserts at next_ and the solution
        // must land right after its solve.
        const std::size_t index = next_++;
        const ScriptStep step = steps_[index];  // a copy: a solve adds steps to the list
        Trace::Emit("script", {{"line", step.line}, {"command", CommandName(step.command)}});
        if (step.command == ScriptCommand::Await || step.command == ScriptCommand::Solve) {
            // The wait is tried at once, so an object that is already shown holds nothing up. If
            // it is not, returning keeps the later steps back.
            wait_ = Wait{index, gameTime};
            if (!Resume(gameTime)) return;
            continue;
        }
        Run(step, gameTime);
    }
}

// Returns true once the wait is over. False means it goes on or has failed; after a failure error_
// is set and Update does nothing more.
bool ScriptPlayer::Resume(double gameTime) {
    const ScriptStep step = steps_[wait_->step];
    std::uint64_t shown = 0;
    const Solution* solution = nullptr;
    if (step.command == ScriptCommand::Await) {
        shown = host_.ShownObject(step.text);
    } else {
        if (!LoadSolutions(step)) return false;
        for (const Solution& candidate : *solutions_) {
            const std::uint64_t id = host_.ShownObject(candidate.startPath);
            // An id of 0 means not shown. The level solved last is passed over, since its start
            // object may still be showing when the next solve begins.
            if (id != 0 && id != lastSolved_) {
                shown = id;
                solution = &candidate;
                break;
            }
        }
    }
    if (shown == 0) {
        if (gameTime - wait_->since > step.duration + 1e-6) {
            Fail(step, "waited " + Seconds(step.duration) + " s for " +
                           (step.command == ScriptCommand::Await
                                ? step.text
                                : "a level with a solution in " + host_.SolutionsFolder()));
        }
        return false;
    }
    // An await that starts at 5 and is met at 8 adds 3 to shift_, so a step written for 6 runs at
    // game time 9.
    shift_ += gameTime - wait_->since;
    wait_.reset();
    if (solution != nullptr) {
        lastSolved_ = shown;
        Trace::Emit("script",
                    {{"line", step.line}, {"command", "solve"}, {"solution", solution->file}});
        // Step times are in script time, so the shift is taken off game time, after this wait has
        // been added to it.
        Splice(*solution, gameTime - shift_);
    }
    return true;
}

bool ScriptPlayer::LoadSolutions(const ScriptStep& step) {
    // The folder is read once; a list that is set but empty means the earlier load found nothing
    // usable.
    if (solutions_) return !solutions_->empty();
    solutions_.emplace();
    const std::string folder = host_.SolutionsFolder();
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With an error code the iterator of a folder that cannot be opened is simply empty, and the
    // check after the loops reports it.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".script") files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the choice repeatable when more than one start
    // object is shown.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        ScriptParseResult parsed = LoadScript(file.string());
        if (!parsed.ok()) {
            Fail(step, parsed.error);
            solutions_->clear();
            return false;
        }
        // One level's solution: the press that shows the level, the tap on its start object,
        // then moves, and no more button presses (a bonus level's solution wins four levels
        // and takes the offer first: it is not one level's).
        if (parsed.steps.size() < 2) continue;
        auto tap = parsed.steps.begin() + 1;
        if (tap->command != ScriptCommand::Tap || !tap->target.isPath() ||
            std::any_of(tap + 1, parsed.steps.end(),
                        [](const ScriptStep& s) { return s.command == ScriptCommand::Click; }))
            continue;
        Solution solution;
        solution.file = file.filename().string();
        solution.startPath = tap->target.path();
        // The pause between the opening press and the tap: with the press at 1 and the tap at 3.5,
        // the lead is 2.5.
        solution.lead = tap->time - parsed.steps.front().time;
        for (auto it = tap; it != parsed.steps.end(); ++it) {
            ScriptStep s = *it;
            // Times are kept relative to the tap, so the solution can be placed anywhere in a
            // script.
            s.time -= tap->time;
            if (s.command == ScriptCommand::Quit) {
                // A solution's quit marks when its level has been won.
                solution.span = s.time;
                break;
            }
            s.source = file.string();
            // Without a quit, the span reaches the latest step end, so a closing drag is counted
            // to its finish.
            solution.span = std::max(solution.span, StepEnd(s));
            solution.steps.push_back(std::move(s));
        }
        solutions_->push_back(std::move(solution));
    }
    if (solutions_->empty()) Fail(step, "no level solutions in " + folder);
    return !solutions_->empty();
}

// With now 10, lead 2 and span 8, the tap lands at 12, the solution ends at 20, and a step written
// for 11 moves to 21.
void ScriptPlayer::Splice(const Solution& solution, double now) {
    const double start = now + solution.lead;
    const double delay = solution.lead + solution.span;
    // Done before the insertion, or the added steps would be delayed as well.
    for (std::size_t i = next_; i < steps_.size(); ++i) steps_[i].time += delay;
    // A copy is shifted, so the cached solution stays relative to its tap for a later solve.
    std::vector<ScriptStep> added = solution.steps;
    for (ScriptStep& s : added) s.time += start;
    steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(next_), added.begin(), added.end());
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
        case ScriptCommand::Touch:
            if (!host_.LocateControl(step.text, p, problem)) return Fail(step, problem);
            host_.PointerDown(p);
            releaseNextFrame_ = true;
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
        case ScriptCommand::Await:
        case ScriptCommand::Solve:
            return;  // handled by Update: they hold the script
    }
}

}  // namespace tug
