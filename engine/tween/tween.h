#pragma once
// Tweens and sequences: values animated over game or unscaled time by a TweenManager.
//
//   Sequence seq = DOTween::Sequence();
//   seq.Append(DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.6f)
//                  .SetEase(Ease::OutSine))
//       .AppendInterval(0.4f)
//       .AppendCallback([] { ... });
//   seq.SetUpdate(true);       // unscaled time
//   seq.SetLink(gameObject);   // killed when the object is destroyed
//
// A Tween or Sequence is a small value handle to a tween its manager owns. Handles can be copied,
// kept after the tween has ended and tested with IsActive(); every call on a killed tween does
// nothing, so a handle never dangles.
//
// Timing, which the game relies on to the frame:
// - A tween created during a frame first advances on the next Tick.
// - A tween's start value is read when its delay has passed, not when it is created.
// - Time beyond an element's end carries into the next element of a sequence: an element placed
//   at sequence time T starts on the first Tick whose accumulated time reaches T.
// - The frame that ends a tween applies exactly its end value.
// - Callbacks of one frame run in timeline order; a tween's own run OnStart, OnUpdate,
//   OnStepComplete, OnComplete, then OnKill once it is removed.
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/tween/ease.h"

namespace tug {

class Tween;
class Sequence;
class TweenManager;
namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

/// How a tween with more than one loop plays its next loop.
enum class LoopType {
    Restart,      ///< from the start value again
    Yoyo,         ///< backwards, then forwards again
    Incremental,  ///< on from where the last loop ended, adding the change every loop
};

using TweenCallback = std::function<void()>;

/// What every tween handle offers. Tween and Sequence add the chaining setters.
class TweenBase {
  public:
    /// True from creation until the tween is killed (by Kill, by completing, or with its link).
    bool IsActive() const;
    /// Active, not paused and not complete.
    bool IsPlaying() const;
    /// True once the last loop has ended (also after an automatic kill).
    bool IsComplete() const;
    /// Seconds played since the delay ended; with `includeLoops` false, within the current loop.
    float Elapsed(bool includeLoops = true) const;
    /// Seconds of one loop, or of all loops (infinity for endless loops); the delay is excluded.
    float Duration(bool includeLoops = true) const;
    /// Seconds waited before the tween starts.
    float Delay() const;
    /// Loops ended so far.
    int CompletedLoops() const;

    /// Stops advancing until Play(). Tweens inside a sequence follow their sequence.
    void Pause();
    void Play();
    /// Back to the start values and the start of the delay, playing; OnStart runs again.
    void Restart();
    /// Jumps to the end: applies the end values and runs the completions that had not run, in
    /// order. An endless tween ends after its current loop.
    void Complete();
    /// Jumps to `position` seconds after the delay (loops included). Moving forward runs the
    /// callbacks passed over; moving back runs none. Pauses unless `andPlay`.
    void Goto(float position, bool andPlay = false);
    /// Removes the tween. With `complete` it first jumps to the end as Complete() does; without,
    /// OnComplete never runs. OnKill runs in both cases. Inside a sequence, kill the sequence.
    void Kill(bool complete = false);

    bool operator==(const TweenBase& other) const { return core_ == other.core_; }

  protected:
    TweenBase() = default;
    explicit TweenBase(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    void setEase(Ease ease, float overshoot);
    void setDelay(float seconds);
    void setLoops(int loops, LoopType type);
    void setUpdate(bool ignoreTimeScale);
    void setLink(Object* object);
    void setTarget(Object* object);
    void setAutoKill(bool autoKill);
    enum class Slot { Start, Update, StepComplete, Complete, Kill };
    void setCallback(Slot slot, TweenCallback callback);

    std::shared_ptr<detail::TweenCore> core_;
    friend class Sequence;
};

/// The setters shared by Tween and Sequence, each returning the handle for chaining.
template <class Self>
class TweenOptions : public TweenBase {
  public:
    /// Easing of the tween (OutQuad unless set); `overshoot` shapes the Back curves.
    Self& SetEase(Ease ease, float overshoot = kDefaultOvershoot) {
        setEase(ease, overshoot);
        return self();
    }
    /// Seconds to wait before starting (in the tween's own time: game or unscaled).
    Self& SetDelay(float seconds) {
        setDelay(seconds);
        return self();
    }
    /// Number of loops; -1 loops for ever.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        setLoops(loops, type);
        return self();
    }
    /// True: advance on unscaled time (runs while the time scale is 0); false: game time.
    Self& SetUpdate(bool ignoreTimeScale) {
        setUpdate(ignoreTimeScale);
        return self();
    }
    /// Kills the tween (without completing) once `object` is destroyed.
    Self& SetLink(Object* object) {
        setLink(object);
        return self();
    }
    /// The object the tween animates, for DOTween::Kill(target). A tween whose target has been
    /// destroyed is killed without completing instead of touching it.
    Self& SetTarget(Object* object) {
        setTarget(object);
        return self();
    }
    /// False keeps a completed tween alive so that it can be restarted; kill it yourself then.
    Self& SetAutoKill(bool autoKill = true) {
        setAutoKill(autoKill);
        return self();
    }
    /// Runs when the delay has passed and the tween starts (again after Restart).
    Self& OnStart(TweenCallback callback) {
        setCallback(Slot::Start, std::move(callback));
        return self();
    }
    /// Runs every frame the tween advances, after the new values are applied.
    Self& OnUpdate(TweenCallback callback) {
        setCallback(Slot::Update, std::move(callback));
        return self();
    }
    /// Runs at the end of every loop.
    Self& OnStepComplete(TweenCallback callback) {
        setCallback(Slot::StepComplete, std::move(callback));
        return self();
    }
    /// Runs once, when the last loop ends.
    Self& OnComplete(TweenCallback callback) {
        setCallback(Slot::Complete, std::move(callback));
        return self();
    }
    /// Runs once, when the tween is removed for any reason.
    Self& OnKill(TweenCallback callback) {
        setCallback(Slot::Kill, std::move(callback));
        return self();
    }

  protected:
    using TweenBase::TweenBase;

  private:
    Self& self() { return static_cast<Self&>(*this); }
};

/// A handle to one tween: a value, a delayed call, or a sequence seen as a tween.
class Tween : public TweenOptions<Tween> {
  public:
    /// An empty handle; IsActive() is false.
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : TweenOptions(std::move(core)) {}

    /// The end value is added to the start value read when the tween starts.
    Tween& SetRelative(bool relative = true);
    /// Plays from the given end value to the current value instead: the target jumps to the
    /// given value now. Relative adds the given value to the current one.
    Tween& From(bool isRelative = false);
};

/// A timeline of tweens, intervals and callbacks, itself a tween. The sequence owns what it
/// holds: killing it kills them, and they follow its time and pause state. Build it fully before
/// it first advances; it cannot change afterwards.
class Sequence : public TweenOptions<Sequence> {
  public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : TweenOptions(std::move(core)) {}
    /// The same sequence as a plain tween handle.
    operator Tween() const { return Tween(core_); }  // NOLINT: a sequence is a tween

    /// Adds `tween` at the end of the timeline.
    Sequence& Append(const Tween& tween);
    /// Adds `tween` at the start time of the element added last by Append, Prepend, Insert or
    /// Join, so the two play together.
    Sequence& Join(const Tween& tween);
    /// Adds `tween` at `atPosition` seconds on the timeline.
    Sequence& Insert(float atPosition, const Tween& tween);
    /// Adds `tween` at the start, moving everything else later by its duration.
    Sequence& Prepend(const Tween& tween);
    /// Extends the end of the timeline by `seconds`.
    Sequence& AppendInterval(float seconds);
    /// Moves everything later by `seconds`.
    Sequence& PrependInterval(float seconds);
    /// Runs `callback` at the end of the timeline as it is now.
    Sequence& AppendCallback(TweenCallback callback);
    /// Runs `callback` at the start, before anything else.
    Sequence& PrependCallback(TweenCallback callback);
    /// Runs `callback` at `atPosition` seconds on the timeline.
    Sequence& InsertCallback(float atPosition, TweenCallback callback);
};

/// The types a tween can animate.
template <class T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, Vector2> ||
    std::is_same_v<T, Vector3> || std::is_same_v<T, Color> || std::is_same_v<T, Quaternion>;

/// Owns and advances tweens; one per World, and tests can make their own.
class TweenManager {
  public:
    TweenManager();
    /// Kills every tween it owns without running callbacks; handles stay safe to use.
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Advances every playing tween by `deltaTime` (game time) or, for tweens set to unscaled
    /// time, by `unscaledDeltaTime`, in seconds. Tweens created during the Tick wait for the
    /// next one; tweens killed during it are removed at its end.
    void Tick(float deltaTime, float unscaledDeltaTime);

    /// Top-level tweens not yet killed (a sequence counts once, its contents not at all).
    int Count() const;
    /// True while a top-level tween is alive, playing and not complete: the next frame moves it.
    bool AnyPlaying() const;
    /// Kills every top-level tween; returns how many.
    int KillAll(bool complete = false);
    /// Kills the top-level tweens whose target is `target`; returns how many.
    int Kill(const Object* target, bool complete = false);
    /// True when a top-level tween with this target is alive and not paused.
    bool IsTweening(const Object* target) const;

    /// The manager the free functions (DOTween, DOVirtual) create tweens in.
    static TweenManager& Current();
    /// Makes `manager` current; nullptr returns to a process-wide fallback manager.
    static void Bind(TweenManager* manager);

    /// Takes ownership of a newly built tween (used by the creation functions).
    void Add(const std::shared_ptr<detail::TweenCore>& core);

  private:
    friend class detail::TweenCore;
    friend class detail::SequenceCore;
    void Merge();
    void Sweep();

    std::vector<std::shared_ptr<detail::TweenCore>> active_;
    std::vector<std::shared_ptr<detail::TweenCore>> added_;
    bool ticking_ = false;
    bool dirty_ = false;
    bool warnedBadDelta_ = false;
};

namespace detail {
Tween MakeTween(std::function<float()> getter, std::function<void(float)> setter, float end,
                float duration);
Tween MakeTween(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                float duration);
Tween MakeTween(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                float duration);
Tween MakeTween(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                float duration);
Tween MakeTween(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                Quaternion end, float duration);
}  // namespace detail

namespace DOTween {
/// Tweens a value from what `getter` returns when the tween starts to `endValue` over `duration`
/// seconds, calling `setter` every frame. Quaternions are interpolated along the shortest arc.
template <class T, class Getter, class Setter>
requires TweenValue<T> Tween To(Getter&& getter, Setter&& setter, T endValue, float duration) {
    return detail::MakeTween(std::function<T()>(std::forward<Getter>(getter)),
                             std::function<void(T)>(std::forward<Setter>(setter)), endValue,
                             duration);
}
/// A new empty sequence in the current manager.
tug::Sequence Sequence();
/// Kills the current manager's tweens whose target is `target`; returns how many.
int Kill(const Object* target, bool complete = false);
/// Kills every tween of the current manager; returns how many.
int KillAll(bool complete = false);
/// True when a tween of the current manager with this target is alive and not paused.
bool IsTweening(const Object* target);
}  // namespace DOTween

namespace DOVirtual {
/// Calls `callback` once after `delay` seconds. By default (`ignoreTimeScale` true) the delay is
/// unscaled time, so the call comes even while the time scale is 0; false waits in game time.
Tween DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale = true);
/// Tweens a float from `from` to `to` over `duration` seconds, passing it to `onUpdate` every
/// frame.
Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate);
}  // namespace DOVirtual

}  // namespace tug
