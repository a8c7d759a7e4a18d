/*
 * Moves tweens and sequences along their timelines and runs their callbacks. Frame time enters at
 * Advance and requests from handles at the Do functions; both go through RunTopLevel, which marks
 * the tween busy, so that a request made by a callback waits in pending_ until the step is over.
 * MoveForward clamps the time and handles the start, then hands over to Progress, where a plain
 * tween renders a value and a sequence moves its children. A callback can kill the tween at once,
 * so the stepping code tests killed after a call before it goes on. Killing only marks; the memory
 * behind the callbacks is let go later by Release.
 */
#include "engine/tween/tween_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/log.h"

namespace tug::detail {

// ---------------------------------------------------------------------------------------------
// Time

double TweenCore::FullDuration() const {
    // With delay 0.5, duration 1 and 3 loops this gives 3.5. For endless loops the infinite result
    // means that clamping a finite time against it changes nothing.
    const int n = EffectiveLoops();
    if (n < 0) return std::numeric_limits<double>::infinity();
    return delay + duration * n;
}

TweenCore& TweenCore::Root() {
    TweenCore* core = this;
    while (core->parent != nullptr) core = core->parent;
    return *core;
}

const TweenCore& TweenCore::Root() const {
    const TweenCore* core = this;
    while (core->parent != nullptr) core = core->parent;
    return *core;
}

// Time snaps to the end when it is within kTimeEpsilon of it: with a full length of 1.5, a `to` of
// 1.499995 becomes 1.5. A `to` behind elapsed is raised to elapsed, so this never goes back.
void TweenCore::MoveForward(double to, bool fire) {
    if (killed || complete) return;
    const double full = FullDuration();
    if (to >= full - kTimeEpsilon) to = full;
    if (to < elapsed) to = elapsed;
    if (!started) {
        if (to + kTimeEpsilon < delay) {
            elapsed = to;
            return;
        }
        started = true;
        // Rewind leaves captured set, so a restart plays from the first start values and does not
        // read them again. ApplyFrom sets it early for the same reason.
        if (!captured) {
            Capture();
            captured = true;
        }
        if (fire) {
            Fire(onStart);
            // onStart may have killed the tween; going on would render a value after onKill has
            // run.
            if (killed) return;
        }
    }
    Progress(to, fire);
}

// Crosses as many loop ends as fit before `to`, firing onStepComplete for each but rendering only
// the last position. With delay 0.5, duration 1, 3 loops and `to` 2.7, the ends at 1.5 and 2.5 are
// passed, completedLoops becomes 2, position is 0.2 and Render gets loop 2 at t 0.2.
void TweenCore::Progress(double to, bool fire) {
    const int total = EffectiveLoops();
    for (;;) {
        const double loopEnd = delay + duration * (completedLoops + 1);
        if (to + kTimeEpsilon < loopEnd) break;
        if (total >= 0 && completedLoops + 1 >= total) {
            // The finished state is stored before any callback runs, so callbacks see the tween as
            // complete.
            elapsed = FullDuration();
            completedLoops = total;
            complete = true;
            RenderEnd();
            if (fire) {
                Fire(onUpdate);
                if (killed) return;
                EndReached();
                if (killed) return;
                Fire(onStepComplete);
                if (killed) return;
                Fire(onComplete);
            }
            return;
        }
        ++completedLoops;
        if (fire) {
            Fire(onStepComplete);
            if (killed) return;
        }
    }
    elapsed = to;
    const double position = to - delay - duration * completedLoops;
    // A loop end counts as reached up to kTimeEpsilon early, which can leave position slightly
    // below zero; the clamp brings it back to 0.
    const float t =
        duration > 0.0 ? static_cast<float>(std::clamp(position / duration, 0.0, 1.0)) : 1.0f;
    Render(completedLoops, t);
    if (fire) Fire(onUpdate);
}

void TweenCore::Rewind() {
    // A tween still in its delay has not touched its target, so nothing is rendered for it.
    if (started && captured) Render(0, 0.0f);
    elapsed = 0.0;
    completedLoops = 0;
    started = false;
    complete = false;
}

// ---------------------------------------------------------------------------------------------
// Lifetime

void TweenCore::KillNow() {
    // Setting killed before the callbacks run makes a second kill from inside onKill return here,
    // so onKill runs once. Callbacks are not destroyed here because one of them may be the caller;
    // the manager does that in Sweep once the tween is idle.
    if (killed) return;
    killed = true;
    playing = false;
    KillChildren();
    Fire(onKill);
    if (manager != nullptr) manager->dirty_ = true;
}

// The record lives on while someone holds a shared_ptr to it, so whatever the callbacks captured
// is let go here and not with the last handle.
void TweenCore::Release() {
    onStart.reset();
    onUpdate.reset();
    onStepComplete.reset();
    onComplete.reset();
    onKill.reset();
    retired_.clear();
    link.reset();
    target.reset();
}

// Release is virtual, so abandoning a sequence abandons the children inside it as well.
void TweenCore::Abandon() {
    killed = true;
    playing = false;
    manager = nullptr;
    Release();
}

// busy_ is raised only on the top-level tween, so a child has to ask its root whether a callback
// may be running. An empty `callback` clears the slot.
void TweenCore::SetCallback(CallbackSlot& slot, TweenCallback callback) {
    if (killed) return;
    TweenCore& root = Root();
    // The old function may be the one running right now: keep it until the tween is idle.
    if (slot && root.busy_ > 0) root.retired_.push_back(std::move(slot));
    slot = callback ? std::make_unique<TweenCallback>(std::move(callback)) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Operations on a top-level tween. A callback of the tween may ask for one while the tween is in
// the middle of a step; it then runs right after that step, never inside it.

template <class Op>
void TweenCore::RunTopLevel(Op&& op) {
    // busy_ stays raised during RunPending, so requests made by callbacks of a deferred operation
    // are queued too. The automatic kill comes after that: a restart asked for in onComplete has
    // cleared `complete` by then and the tween lives on.
    ++busy_;
    op();
    RunPending();
    --busy_;
    if (busy_ == 0) {
        if (complete && autoKill && !killed) KillNow();
        retired_.clear();
    }
}

void TweenCore::RunPending() {
    // A callback that keeps asking again (restart from OnStart) must not hang the frame.
    for (int guard = 0; guard < 16 && pending_.kind != PendingKind::None && !killed; ++guard) {
        // The request is copied and the slot emptied first, since running it can store a new one.
        // An onUpdate that always asks for a Goto to the current position gets 16 rounds; the
        // request left over is dropped below.
        const Pending p = pending_;
        pending_ = {};
        switch (p.kind) {
            case PendingKind::Complete:
                CompleteNow();
                // The kill is separate from completing, because CompleteNow does nothing on a
                // tween that is already complete.
                if (p.thenKill && !killed) KillNow();
                break;
            case PendingKind::Goto:
                GotoNow(p.position, p.andPlay);
                break;
            case PendingKind::Restart:
                RestartNow();
                break;
            case PendingKind::None:
                break;
        }
    }
    pending_ = {};
}

void TweenCore::CompleteNow() {
    if (killed || complete) return;
    // An endless tween has no end to move to, so the loop being played becomes its last: with 3
    // loops completed, loops becomes 4.
    if (EffectiveLoops() < 0) loops = completedLoops + 1;
    MoveForward(FullDuration(), true);
}

void TweenCore::GotoNow(double position, bool andPlay) {
    if (killed) return;
    // `position` counts from the end of the delay and spans all loops, so position 0 with a delay
    // of 0.5 is local time 0.5.
    double to = delay + std::max(0.0, position);
    to = std::min(to, FullDuration());
    // On a tween of finite length an infinite position has just been clamped to the end. On an
    // endless one it stays infinite, and Progress would count loops for ever.
    if (!std::isfinite(to)) {
        Log::Warning("Tween.Goto: the position must be a finite number of seconds; ignored");
        return;
    }
    // Going forward fires the callbacks on the way. Going back, or leaving the complete state,
    // replays silently from 0: from 2.0 to 0.5 means a rewind and then a move to 0.5.
    if (!complete && to + kTimeEpsilon >= elapsed) {
        MoveForward(to, true);
    } else {
        Rewind();
        MoveForward(to, false);
    }
    if (!killed) playing = andPlay;
}

void TweenCore::RestartNow() {
    if (killed) return;
    Rewind();
    playing = true;
}

void TweenCore::DoComplete(bool thenKill) {
    if (killed) return;
    if (busy_ > 0) {
        // pending_ holds a single request, so a later one from the same step replaces it.
        pending_ = {PendingKind::Complete, 0.0, false, thenKill};
        return;
    }
    RunTopLevel([&] {
        CompleteNow();
        if (thenKill && !killed) KillNow();
    });
}

void TweenCore::DoGoto(double position, bool andPlay) {
    if (killed) return;
    if (busy_ > 0) {
        pending_ = {PendingKind::Goto, position, andPlay, false};
        return;
    }
    RunTopLevel([&] { GotoNow(position, andPlay); });
}

void TweenCore::DoRestart() {
    if (killed) return;
    if (busy_ > 0) {
        pending_ = {PendingKind::Restart, 0.0, false, false};
        return;
    }
    RunTopLevel([&] { RestartNow(); });
}

// A plain kill takes effect at once, even in the middle of a step; with completeFirst it is
// deferred like any other request while the tween is busy.
void TweenCore::DoKill(bool completeFirst) {
    if (killed) return;
    if (completeFirst) {
        DoComplete(true);
    } else {
        KillNow();
    }
}

void TweenCore::Advance(double delta) {
    if (killed || !playing || complete || busy_ > 0) return;
    RunTopLevel([&] { MoveForward(elapsed + delta, true); });
}

// ---------------------------------------------------------------------------------------------
// Elements without a value

void IntervalCore::Release() {
    callback.reset();
    TweenCore::Release();
}

// ---------------------------------------------------------------------------------------------
// Sequences

bool SequenceCore::CanChange(const char* what) const {
    if (killed) return false;
    if (Locked()) {
        Log::Warningf(
            "Sequence.{}: the sequence has already started or sits inside another sequence; build "
            "it completely before it first advances",
            what);
        return false;
    }
    return true;
}

// The null test must come first, as the later ones read the child. Testing elapsed as well as
// started also catches a child that is partway through its delay.
bool SequenceCore::Accepts(const std::shared_ptr<TweenCore>& child, const char* what) const {
    if (!CanChange(what)) return false;
    const char* problem = nullptr;
    if (!child) {
        problem = "the tween handle is empty";
    } else if (child.get() == this) {
        problem = "a sequence cannot hold itself";
    } else if (child->killed) {
        problem = "the tween has been killed";
    } else if (child->parent != nullptr) {
        problem = "the tween is already inside a sequence";
    } else if (child->started || child->elapsed > 0.0) {
        problem = "the tween has already started; add tweens in the frame they are created";
    } else if (child->manager != manager) {
        problem = "the tween belongs to another TweenManager";
    }
    if (problem != nullptr) {
        Log::Warningf("Sequence.{}: {}; it was not added", what, problem);
        return false;
    }
    return true;
}

// Expects a child that passed Accepts. Setting parent makes the manager skip the child in Tick, so
// from here on only the sequence moves it.
void SequenceCore::Place(const std::shared_ptr<TweenCore>& child, double start, bool first) {
    // An endless child would make the duration of the sequence infinite.
    if (child->EffectiveLoops() < 0) {
        Log::Warning("Sequence: a tween with endless loops plays its loop once inside a sequence");
        child->loops = 1;
    }
    start = std::max(0.0, start);
    child->parent = this;
    child->playing = true;
    // Keeps children sorted by start, which StepChildren relies on to stop early. With starts 0,
    // 1, 1, 2, a new child at 1 goes to index 3, or to index 1 when `first`.
    auto at = first ? std::lower_bound(children.begin(), children.end(), start,
                                       [](const Child& c, double s) { return c.start < s; })
                    : std::upper_bound(children.begin(), children.end(), start,
                                       [](double s, const Child& c) { return s < c.start; });
    children.insert(at, Child{child, start});
    duration = std::max(duration, start + child->FullDuration());
    // The manager drops it from its top-level list at the next sweep.
    if (manager != nullptr) manager->dirty_ = true;
}

// The element has no length, so it completes, and calls `callback`, the first time the sequence
// reaches its start. It is never added to the manager's lists; the sequence alone owns it.
void SequenceCore::PlaceCallback(TweenCallback callback, double start, bool first,
                                 const char* what) {
    if (!CanChange(what)) return;
    auto element = std::make_shared<IntervalCore>();
    element->manager = manager;
    element->ease = Ease::Linear;
    if (callback) element->callback = std::make_unique<TweenCallback>(std::move(callback));
    Place(element, start, first);
}

// Adding the same amount to each start keeps the order sorted.
void SequenceCore::Shift(double seconds) {
    for (Child& child : children) child.start += seconds;
    duration += seconds;
    lastPlaced += seconds;
}

// Plays each loop to its end before beginning the next. With duration 2, 2 loops and `to` 2.5,
// children are stepped to 2, rewound, then stepped to 0.5. After the last loop they are not
// rewound, so their final values stay.
void SequenceCore::Progress(double to, bool fire) {
    const int total = EffectiveLoops();
    for (;;) {
        const double loopStart = delay + duration * completedLoops;
        const double local = to - loopStart;
        const bool reachesEnd = local + kTimeEpsilon >= duration;
        StepChildren(reachesEnd ? duration : std::max(0.0, local), fire);
        if (killed) return;
        if (!reachesEnd) {
            elapsed = to;
            if (fire) Fire(onUpdate);
            return;
        }
        if (total >= 0 && completedLoops + 1 >= total) {
            elapsed = FullDuration();
            completedLoops = total;
            complete = true;
            if (fire) {
                Fire(onUpdate);
                if (killed) return;
                Fire(onStepComplete);
                if (killed) return;
                Fire(onComplete);
            }
            return;
        }
        ++completedLoops;
        if (fire) {
            Fire(onStepComplete);
            if (killed) return;
        }
        RewindChildren();
    }
}

// With one child over 0 to 1 and another over 0.4 to 0.9, a move from 0 to 1.2 stops at 0.4, 0.9,
// 1 and 1.2. A nested sequence adds only its own start, end of delay and end; it makes the stops
// inside itself.
void SequenceCore::StepChildren(double to, bool fire) {
    double now = position_;
    for (;;) {
        // Stop at the next start, end of delay or end of a child before `to`, so that what
        // happens first on the timeline runs first.
        double next = to;
        for (const Child& child : children) {
            const TweenCore& c = *child.core;
            if (c.killed || c.complete) continue;
            const double marks[3] = {child.start, child.start + c.delay,
                                     child.start + c.FullDuration()};
            for (double mark : marks) {
                if (mark > now + kTimeEpsilon && mark < next) next = mark;
            }
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            const double start = children[i].start;
            if (next + kTimeEpsilon < start) break;  // sorted by start: none of the rest began
            TweenCore& c = *children[i].core;
            if (c.killed || c.complete) continue;
            // A lost link ends this child only; the sequence goes on unless the child's onKill
            // killed it.
            if (c.LinkExpired()) {
                c.KillNow();
                if (killed) return;
                continue;
            }
            c.MoveForward(std::max(0.0, next - start), fire);
            if (killed) return;
        }
        now = next;
        position_ = now;
        if (now >= to) return;
    }
}

void SequenceCore::RewindChildren() {
    // Latest first, so that where two children drive one value the earliest start value wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A killed child stays in the list but must not write its start value again.
        if (!it->core->killed) it->core->Rewind();
    }
    position_ = 0.0;
}

void SequenceCore::Rewind() {
    RewindChildren();
    TweenCore::Rewind();
}

void SequenceCore::KillChildren() {
    for (Child& child : children) child.core->KillNow();
}

// Children have left the manager's lists, so Sweep does not release them; their sequence has to.
void SequenceCore::Release() {
    for (Child& child : children) child.core->Abandon();
    children.clear();
    TweenCore::Release();
}

}  // namespace tug::detail
