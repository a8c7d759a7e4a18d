// The tween handles and the free creation functions.
#include "engine/tween/tween.h"

#include <algorithm>
#include <limits>

#include "engine/log/log.h"
#include "engine/tween/tween_core.h"

namespace tug {

using detail::TweenCore;

namespace {

/// The tween a control call may act on: alive and at the top level. A tween inside a sequence
/// follows its sequence, so such calls are refused with a warning naming the way to do it.
TweenCore* TopLevel(const std::shared_ptr<TweenCore>& core, const char* op) {
    // Empty and killed handles are dropped silently, before the sequence check, so a child that
    // died with its sequence causes no warning.
    if (!core || core->killed) return nullptr;
    if (!core->IsRoot()) {
        Log::Warningf("Tween.{0}: this tween is inside a sequence; call {0} on the sequence", op);
        return nullptr;
    }
    return core.get();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// State

bool TweenBase::IsActive() const {
    // The handle shares ownership of the core, so the killed flag stays readable after the manager
    // has let go of the tween.
    return core_ && !core_->killed;
}

// Pausing is decided at the root, since a child follows its sequence. The child's own complete
// flag is tested too: one that has ended is not playing although its sequence still runs.
bool TweenBase::IsPlaying() const {
    if (!IsActive()) return false;
    const TweenCore& root = core_->Root();
    return root.playing && !root.complete && !core_->complete;
}

// Does not test killed, so the answer stays true after an automatic kill.
bool TweenBase::IsComplete() const {
    return core_ && core_->complete;
}

// The core's elapsed time includes the delay, so it is subtracted and held at 0 while waiting.
// With delay 1, duration 2, elapsed 6 and two loops ended, the total is 5 and the current loop is
// at 5 - 4 = 1.
float TweenBase::Elapsed(bool includeLoops) const {
    if (!core_) return 0.0f;
    double played = std::max(0.0, core_->elapsed - core_->delay);
    if (!includeLoops && !core_->complete) played -= core_->duration * core_->completedLoops;
    // After the last loop the subtraction would leave 0, so a finished tween reports one full loop
    // instead.
    if (!includeLoops && core_->complete) played = core_->duration;
    return static_cast<float>(played);
}

// A negative loop count means endless and must be caught before multiplying, or the length would
// come out negative.
float TweenBase::Duration(bool includeLoops) const {
    if (!core_) return 0.0f;
    if (!includeLoops) return static_cast<float>(core_->duration);
    const int n = core_->EffectiveLoops();
    if (n < 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(core_->duration * n);
}

float TweenBase::Delay() const {
    return core_ ? static_cast<float>(core_->delay) : 0.0f;
}

int TweenBase::CompletedLoops() const {
    return core_ ? core_->completedLoops : 0;
}

// ---------------------------------------------------------------------------------------------
// Control

void TweenBase::Pause() {
    if (TweenCore* core = TopLevel(core_, "Pause")) core->playing = false;
}

// Only sets the flag. A completed tween that was kept alive still counts as complete, so it needs
// Restart to run again.
void TweenBase::Play() {
    if (TweenCore* core = TopLevel(core_, "Play")) core->playing = true;
}

// A killed tween is filtered out by TopLevel, so restarting after the end works only if
// SetAutoKill(false) was set beforehand.
void TweenBase::Restart() {
    if (TweenCore* core = TopLevel(core_, "Restart")) core->DoRestart();
}

void TweenBase::Complete() {
    if (TweenCore* core = TopLevel(core_, "Complete")) core->DoComplete(false);
}

void TweenBase::Goto(float position, bool andPlay) {
    if (TweenCore* core = TopLevel(core_, "Goto")) core->DoGoto(position, andPlay);
}

void TweenBase::Kill(bool complete) {
    if (TweenCore* core = TopLevel(core_, "Kill")) core->DoKill(complete);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TweenBase::setEase(Ease ease, float overshoot) {
    if (!IsActive()) return;
    if (core_->IsSequence()) {
        Log::Warning(
            "Sequence.SetEase: a sequence's timeline runs linearly; set the ease of the tweens "
            "inside it");
        return;
    }
    core_->ease = ease;
    core_->overshoot = overshoot;
}

// A sequence works with a tween's full length when placing it (Prepend shifts the rest by it), so
// a later change would no longer match the timeline. Negative delays become 0.
void TweenBase::setDelay(float seconds) {
    if (!IsActive()) return;
    if (!core_->IsRoot()) {
        Log::Warning(
            "Tween.SetDelay: the tween is inside a sequence, which has already placed it; set the "
            "delay before adding it");
        return;
    }
    if (core_->started) {
        Log::Warning(
            "Tween.SetDelay: the tween has already started; set the delay when creating it");
        return;
    }
    core_->delay = std::max(0.0f, seconds);
}

void TweenBase::setLoops(int loops, LoopType type) {
    if (!IsActive()) return;
    if (!core_->IsRoot()) {
        Log::Warning(
            "Tween.SetLoops: the tween is inside a sequence, which has already placed it; set the "
            "loops before adding it");
        return;
    }
    if (core_->IsSequence() && type != LoopType::Restart) {
        Log::Warning("Sequence.SetLoops: a sequence loops by restarting; Restart is used");
        // The call goes on after the warning, so the requested loop count still applies.
        type = LoopType::Restart;
    }
    // Any negative count is stored as -1 and 0 becomes 1: -5 loops for ever, 0 plays once.
    core_->loops = loops < 0 ? -1 : std::max(1, loops);
    core_->loopType = type;
}

void TweenBase::setUpdate(bool ignoreTimeScale) {
    if (IsActive()) core_->unscaled = ignoreTimeScale;
}

void TweenBase::setLink(Object* object) {
    if (IsActive()) core_->link = object;
}

void TweenBase::setTarget(Object* object) {
    if (IsActive()) core_->target = object;
}

void TweenBase::setAutoKill(bool autoKill) {
    if (IsActive()) core_->autoKill = autoKill;
}

// Each case hands the core a reference to the member to fill, so the public setters differ only in
// the slot they name.
void TweenBase::setCallback(Slot slot, TweenCallback callback) {
    if (!IsActive()) return;
    switch (slot) {
        case Slot::Start:
            core_->SetCallback(core_->onStart, std::move(callback));
            break;
        case Slot::Update:
            core_->SetCallback(core_->onUpdate, std::move(callback));
            break;
        case Slot::StepComplete:
            core_->SetCallback(core_->onStepComplete, std::move(callback));
            break;
        case Slot::Complete:
            core_->SetCallback(core_->onComplete, std::move(callback));
            break;
        case Slot::Kill:
            core_->SetCallback(core_->onKill, std::move(callback));
            break;
    }
}

// Only stores a flag that matters when the start value is read; once that has happened the flag
// would come too late, hence the captured check.
Tween& Tween::SetRelative(bool relative) {
    if (!IsActive()) return *this;
    if (!core_->HasValue()) {
        Log::Warning("Tween.SetRelative: only a tween of a value can be relative");
    } else if (core_->captured) {
        Log::Warning(
            "Tween.SetRelative: the start value has already been read; call SetRelative before the "
            "tween starts, or pass isRelative to From");
    } else {
        core_->relative = relative;
    }
    return *this;
}

// Unlike SetRelative this acts at once through ApplyFrom, so the animated value changes during the
// call and not on the next Tick.
Tween& Tween::From(bool isRelative) {
    if (!IsActive()) return *this;
    if (!core_->HasValue()) {
        Log::Warning("Tween.From: only a tween of a value can be reversed");
    } else if (core_->captured) {
        Log::Warning("Tween.From: the tween has already started; call From when creating it");
    } else {
        core_->ApplyFrom(isRelative);
    }
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Creation

namespace DOTween {

// The function hides the class of the same name inside this namespace, so the type has to be
// written tug::Sequence. Ease is set directly because setEase refuses sequences.
tug::Sequence Sequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    core->ease = Ease::Linear;
    TweenManager::Current().Add(core);
    return tug::Sequence(core);
}

// The manager is looked up on every call, so after a Bind these functions no longer reach tweens
// created in the previous one.
int Kill(const Object* target, bool complete) {
    return TweenManager::Current().Kill(target, complete);
}

int KillAll(bool complete) {
    return TweenManager::Current().KillAll(complete);
}

bool IsTweening(const Object* target) {
    return TweenManager::Current().IsTweening(target);
}

}  // namespace DOTween

namespace DOVirtual {

// The wait is stored as the tween's duration, not as its delay, so Elapsed counts up while waiting
// and Duration reports the wait.
Tween DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale) {
    auto core = std::make_shared<detail::IntervalCore>();
    // The comparison also turns NaN into 0, as it does negative delays.
    core->duration = delay > 0.0f ? delay : 0.0;
    core->ease = Ease::Linear;
    core->unscaled = ignoreTimeScale;
    // An empty function is left out, so the tween then serves as a plain wait.
    if (callback) core->callback = std::make_unique<TweenCallback>(std::move(callback));
    TweenManager::Current().Add(core);
    return Tween(core);
}

// The getter returns a copy of `from`, so it does not matter how late the start value is read. No
// target or link is set; a callback that uses an object needs SetLink to stop with it.
Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
    return DOTween::To([from] { return from; }, std::move(onUpdate), to, duration);
}

}  // namespace DOVirtual

}  // namespace tug
