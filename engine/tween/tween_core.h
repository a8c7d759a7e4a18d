#pragma once
// Private to engine/tween: the tween records behind the handles. The game includes tween.h.
//
// Time model. Every tween keeps `elapsed`, its local time from 0 (start of the delay) to
// FullDuration() = delay + duration * loops, and only ever moves it forward; going back is a
// silent rewind to 0 followed by a silent move forward. Values are a function of local time once
// the start values have been read, so any position can be rendered directly. A sequence moves its
// children to (its time - their start) in timeline order, stopping at every start and end in
// between, so callbacks of one frame run in the order they sit on the timeline.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace tug::detail {

/// Times closer than this count as equal, so that sums of frame steps that should land exactly on
/// a boundary (36 frames of 1/60 s on 0.6 s) reach it despite float rounding.
inline constexpr double kTimeEpsilon = 1e-5;

class SequenceCore;

/// A callback slot. The function lives on the heap so that replacing it from inside its own call
/// (retired, not destroyed, until the tween is idle) never pulls the running code away.
using CallbackSlot = std::unique_ptr<TweenCallback>;

class TweenCore {
  public:
    virtual ~TweenCore() = default;

    // --- settings
    TweenManager* manager = nullptr;
    SequenceCore* parent = nullptr;  ///< owning sequence, or nullptr at the top level
    double delay = 0.0;
    double duration = 0.0;  ///< one loop, seconds
    int loops = 1;          ///< -1 for endless
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    float overshoot = kDefaultOvershoot;
    bool unscaled = false;
    bool autoKill = true;
    bool relative = false;  ///< end value is added to the start value
    Ref<Object> link;
    Ref<Object> target;
    CallbackSlot onStart, onUpdate, onStepComplete, onComplete, onKill;

    // --- state
    double elapsed = 0.0;
    int completedLoops = 0;
    bool started = false;   ///< the delay has passed and OnStart ran (or was skipped silently)
    bool captured = false;  ///< start values have been read
    bool complete = false;
    bool killed = false;
    bool playing = true;

    /// Loops actually played: a tween of no length plays once.
    int EffectiveLoops() const { return duration <= 0.0 ? 1 : loops; }
    /// delay + duration * loops; infinity for endless loops.
    double FullDuration() const;
    bool LinkExpired() const { return link.expired() || target.expired(); }
    TweenCore& Root();
    const TweenCore& Root() const;
    bool IsRoot() const { return parent == nullptr; }
    /// True while a callback of this tween's top-level tween may be on the stack.
    bool Busy() const { return Root().busy_ > 0; }

    virtual bool IsSequence() const { return false; }
    /// Tweens of a value can be made relative or reversed with From.
    virtual bool HasValue() const { return false; }

    /// Moves local time forward to `to` (clamped to the end); runs callbacks when `fire`.
    void MoveForward(double to, bool fire);
    /// Back to local time 0 without callbacks; renders start values if it had started.
    virtual void Rewind();
    /// Marks this tween and everything inside it killed, running OnKill inner first.
    void KillNow();
    /// Drops callbacks, values and children; called by the manager once the tween is removed.
    virtual void Release();
    /// Killed without callbacks and cut off from its manager (the manager is going away).
    void Abandon();
    /// Reverses a value tween: the target jumps to the given value now (see Tween::From).
    virtual void ApplyFrom(bool /*isRelative*/) {}

    // --- operations from the handles on a top-level tween, deferred while it is busy
    void DoComplete(bool thenKill);
    void DoGoto(double position, bool andPlay);
    void DoRestart();
    void DoKill(bool complete);
    /// One Tick of a top-level tween.
    void Advance(double delta);

    void SetCallback(CallbackSlot& slot, TweenCallback callback);
    /// Runs a callback slot, if set.
    static void Fire(const CallbackSlot& slot) {
        if (slot) (*slot)();
    }

  protected:
    /// Reads the start values (the first time the tween starts).
    virtual void Capture() {}
    /// Applies the value of loop `loopIndex` at linear progress `t` in [0, 1].
    virtual void Render(int /*loopIndex*/, float /*t*/) {}
    /// Applies exactly the final value.
    virtual void RenderEnd() {}
    /// Runs when the tween reaches its end, before OnStepComplete and OnComplete (a callback
    /// element's own call).
    virtual void EndReached() {}
    /// Local time from the end of the delay to `to`, loops included (the part after start).
    virtual void Progress(double to, bool fire);
    virtual void KillChildren() {}

  private:
    enum class PendingKind { None, Complete, Goto, Restart };
    struct Pending {
        PendingKind kind = PendingKind::None;
        double position = 0.0;
        bool andPlay = false;
        bool thenKill = false;
    };
    /// Runs `op` as a top-level step: marks the tween busy, then runs what callbacks asked for,
    /// then kills it if it completed and kills itself automatically.
    template <class Op>
    void RunTopLevel(Op&& op);
    void RunPending();
    void CompleteNow();
    void GotoNow(double position, bool andPlay);
    void RestartNow();

    int busy_ = 0;
    Pending pending_;
    std::vector<CallbackSlot> retired_;
};

/// An element without a value: an interval, a callback, a delayed call.
class IntervalCore final : public TweenCore {
  public:
    CallbackSlot callback;  ///< runs at the end

    void Release() override;

  protected:
    void EndReached() override { Fire(callback); }
};

class SequenceCore final : public TweenCore {
  public:
    struct Child {
        std::shared_ptr<TweenCore> core;
        double start = 0.0;
    };

    bool IsSequence() const override { return true; }
    /// Locked once it has advanced: children are fixed from then on.
    bool Locked() const { return started || elapsed > 0.0 || killed || parent != nullptr; }
    /// True when the timeline may still change; otherwise logs why, naming the operation `what`.
    bool CanChange(const char* what) const;
    /// True when `child` can be added now; otherwise logs why, naming the operation `what`.
    bool Accepts(const std::shared_ptr<TweenCore>& child, const char* what) const;
    /// Places an accepted `child` at `start`: after the elements already starting there, or
    /// before them when `first`.
    void Place(const std::shared_ptr<TweenCore>& child, double start, bool first = false);
    /// Adds an element without a value that runs `callback` at `start`.
    void PlaceCallback(TweenCallback callback, double start, bool first, const char* what);
    /// Moves everything later by `seconds`.
    void Shift(double seconds);

    double lastPlaced = 0.0;  ///< start of the element added last (for Join)
    std::vector<Child> children;

    void Rewind() override;
    void Release() override;

  protected:
    void Progress(double to, bool fire) override;
    void KillChildren() override;

  private:
    /// Moves the children to timeline time `to` within the current loop.
    void StepChildren(double to, bool fire);
    /// Silently back to timeline time 0, for the next loop or a restart.
    void RewindChildren();
    double position_ = 0.0;  ///< timeline time reached in the current loop
};

}  // namespace tug::detail
