#pragma once
// The main-thread dispatcher: how the stand-in services hand their callbacks to the game.
//
//   Dispatcher::main().Enqueue([] { ... });            // any thread: runs on the next Pump
//   Dispatcher::main().EnqueueAfter(1.5, [] { ... });  // main thread: runs 1.5 s later
//   Dispatcher::Pump();                                // the game loop, once a frame
//
// Work is never run inside the call that queued it: a Pump runs only what was queued before it
// began, so work queued by a callback waits for the next frame. Delays are measured on the
// dispatcher's clock (real time in the app, a fixed-step clock in tests), and work that is due
// runs in the order of its due time, then in the order it was queued.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/time/time.h"

namespace tug {

class MainThreadDispatcher {
  public:
    using Work = std::function<void()>;
    using PollerId = std::uint64_t;

    /// `clock` gives the time delays are measured on; null uses a real clock of its own. The
    /// clock must outlive the dispatcher.
    explicit MainThreadDispatcher(Clock* clock = nullptr);
    MainThreadDispatcher(const MainThreadDispatcher&) = delete;
    MainThreadDispatcher& operator=(const MainThreadDispatcher&) = delete;

    /// Queues `work` for the next Pump. Safe from any thread; from the main thread (the one that
    /// created the dispatcher) it is due now, from another thread at the Pump that takes it.
    void Enqueue(Work work);
    /// Queues `work` for the first Pump at which the clock reads `seconds` (clamped to >= 0)
    /// past now. Main thread only (it reads the clock).
    void EnqueueAfter(double seconds, Work work);

    /// Runs the pollers, then every piece of work that was queued before this call and is due.
    /// A throwing piece of work logs one error and the rest still run. A Pump from inside a
    /// piece of work does nothing.
    void Pump();

    /// Registers `poll` to run at the start of every Pump (a transfer that must move on each
    /// frame). Main thread only.
    PollerId AddPoller(std::function<void()> poll);
    void RemovePoller(PollerId id);
    /// True while a poller is registered: the loop must run every frame.
    bool polling() const { return !pollers_.empty(); }

    /// Seconds on the dispatcher's clock.
    double Now() const { return clock_->Now(); }
    Clock& clock() const { return *clock_; }
    /// Uses `clock` from now on (null: the dispatcher's own real clock). Work already queued
    /// keeps its due time.
    void SetClock(Clock* clock);

    /// Pieces of work waiting (due or not).
    std::size_t pending() const;
    /// The due time of the earliest waiting piece of work, or a negative value when none waits.
    double nextDueTime() const;
    /// Drops every waiting piece of work.
    void Clear();

  private:
    struct Key {
        double due;
        std::uint64_t seq;
        bool operator<(const Key& o) const { return due < o.due || (due == o.due && seq < o.seq); }
    };

    RealClock ownClock_;
    Clock* clock_;
    mutable std::mutex mutex_;
    std::map<Key, Work> queue_;
    std::uint64_t nextSeq_ = 0;
    /// Work queued from other threads carries no due time; it is due at once.
    std::vector<std::pair<std::uint64_t, Work>> incoming_;
    std::vector<std::pair<PollerId, std::function<void()>>> pollers_;
    PollerId nextPoller_ = 1;
    bool pumping_ = false;
    std::thread::id mainThread_ = std::this_thread::get_id();
};

/// The process's dispatcher.
namespace Dispatcher {
/// The installed dispatcher, created (with a real clock) on first use.
MainThreadDispatcher& main();
/// Uses `dispatcher` from now on (null: a new one is created on next use); returns the one
/// installed before.
std::unique_ptr<MainThreadDispatcher> Install(std::unique_ptr<MainThreadDispatcher> dispatcher);
/// main().Pump(): the game loop calls this once a frame.
inline void Pump() {
    main().Pump();
}
}  // namespace Dispatcher

/// For tests: installs a dispatcher on a fixed-step clock while it lives and steps frames.
class ScopedTestDispatcher {
  public:
    explicit ScopedTestDispatcher(double frameSeconds = 1.0 / 60.0);
    ~ScopedTestDispatcher();
    ScopedTestDispatcher(const ScopedTestDispatcher&) = delete;
    ScopedTestDispatcher& operator=(const ScopedTestDispatcher&) = delete;

    FixedStepClock& clock() { return clock_; }
    MainThreadDispatcher& dispatcher() { return *dispatcher_; }
    double now() { return clock_.Now(); }

    /// One frame: the clock steps, then the dispatcher pumps.
    void Frame();
    void Frames(int count);
    /// Frames (at least one) until the clock has moved on by at least `seconds`.
    void Advance(double seconds);
    /// Frames until `done` is true or `maxSeconds` have passed; returns `done()`.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 60.0);

  private:
    FixedStepClock clock_;
    MainThreadDispatcher* dispatcher_;
    std::unique_ptr<MainThreadDispatcher> previous_;
};

}  // namespace tug
