#pragma once
// Routines: C++20 coroutines driven by the frame loop.
//
//   Routine Blink(SpriteRenderer* r) {
//       for (int i = 0; i < 3; ++i) {
//           r->setEnabled(!r->enabled());
//           co_await WaitForSeconds{0.25f};
//       }
//   }
//   StartCoroutine(Blink(renderer));
//
// A routine runs synchronously up to its first suspension when started, then is resumed by the
// World in the routines phase of later frames. A wait never ends in the frame it began.
// Awaiting another Routine runs it nested and resumes the caller when it returns.
//
// The scheduler keys routines by an owner Object and checks the owner's liveness before every
// resume: a routine whose owner has died is dropped without running again.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/time/time.h"
#include "engine/time/wake.h"

namespace tug {

/// What a suspended routine is waiting for.
struct RoutineWait {
    enum class Kind : std::uint8_t { None, NextFrame, GameTime, RealTime, Until, While };
    Kind kind = Kind::None;
    double until = 0.0;                                ///< seconds (game or real, by kind)
    std::int64_t frame = 0;                            ///< frame in which the wait began
    const std::function<bool()>* predicate = nullptr;  ///< lives in the suspended frame
};

/// The coroutine type of a routine. Move-only; owns its frame until handed to a scheduler.
class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        promise_type* root = this;             ///< outermost routine of a nested chain
        std::coroutine_handle<> continuation;  ///< caller awaiting this one (nested only)
        std::coroutine_handle<> leaf;          ///< innermost suspended frame (root only)
        RoutineWait wait;                      ///< current wait (root only)
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    /// Gives up ownership of the frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a Routine from another routine runs it nested.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> caller) noexcept {
        auto& child = handle_.promise();
        child.root = caller.promise().root;
        child.continuation = caller;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().exception) {
            std::rethrow_exception(handle_.promise().exception);
        }
    }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

namespace detail {
/// Records a wait on the root of the suspending routine.
inline void BeginWait(Routine::Handle h, RoutineWait wait) {
    auto* root = h.promise().root;
    wait.frame = Time::state().frameCount;
    root->wait = wait;
    root->leaf = h;
}
}  // namespace detail

/// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::BeginWait(h, {.kind = RoutineWait::Kind::NextFrame});
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of game time; stands still while the time scale is 0.
struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::BeginWait(h, {.kind = RoutineWait::Kind::GameTime,
                              .until = Time::state().time + static_cast<double>(seconds)});
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::BeginWait(
            h, {.kind = RoutineWait::Kind::RealTime,
                .until = Time::state().realtimeSinceStartup + static_cast<double>(seconds)});
    }
    void await_resume() const noexcept {}
};

/// Resumes on the first later frame where `predicate` returns true (checked once per frame).
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::BeginWait(h, {.kind = RoutineWait::Kind::Until, .predicate = &predicate});
    }
    void await_resume() const noexcept {}
};

/// Resumes on the first later frame where `predicate` returns false.
struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::BeginWait(h, {.kind = RoutineWait::Kind::While, .predicate = &predicate});
    }
    void await_resume() const noexcept {}
};

/// Identifies a started routine; empty when starting failed.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

/// Runs routines for one World. Not thread-safe; everything runs on the main thread.
class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes the routine, runs it to its first suspension and keeps it if it did not finish.
    /// `owner` may be null (the routine then lives until it ends or is stopped).
    /// `ownerName` is used in the error line when the routine throws.
    RoutineHandle Start(Routine routine, const Object* owner, std::string_view ownerName = {});
    /// Stops one routine; its frame is destroyed (after the current resume if it is running).
    void Stop(RoutineHandle handle);
    /// Stops every routine of `owner`.
    void StopAll(const Object* owner);
    /// Stops everything.
    void Clear();
    /// True while the routine has neither finished nor been stopped.
    bool IsRunning(RoutineHandle handle) const;
    /// Routines of `owner` still running.
    int CountFor(const Object* owner) const;
    int count() const { return live_; }

    /// Resumes every routine whose wait is over, in start order. `state` is this frame's time.
    void Tick(const TimeState& state);
    /// Adds when the next routine is due: at once for a wait for the next frame, else the end
    /// of the earliest timed wait. A condition wait adds nothing: what it reads changes only
    /// in a frame that runs for another reason (input, a timer, a service's callback).
    void AddWake(WakeTime& wake) const;

  private:
    struct Entry {
        std::uint64_t id = 0;
        Routine::Handle handle;
        std::shared_ptr<ObjectControl> owner;  // null when ownerless
        std::uint64_t ownerId = 0;
        std::string ownerName;
        bool stopRequested = false;
    };
    static bool Due(const RoutineWait& wait, const TimeState& state);
    /// Resumes `e` once; returns false when it is finished (or failed) and should be dropped.
    bool Resume(std::size_t index);
    void Drop(Entry& e);
    void Compact();

    std::vector<Entry> entries_;
    std::unordered_map<std::uint64_t, int> perOwner_;
    std::uint64_t nextId_ = 1;
    std::uint64_t running_ = 0;  // id of the routine being resumed
    int live_ = 0;
    bool needsCompact_ = false;
    int busy_ = 0;  // while above 0 entries are only appended, so indices stay valid
};

}  // namespace tug
