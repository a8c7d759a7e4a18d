/*
 * Holds callbacks until the main thread pumps, then runs those that are due by due time and queue
 * order. Each queued piece takes a number from one shared counter; Pump notes the counter at its
 * start and leaves later numbers for the next call. Other threads append to a separate list under
 * the mutex, which Pump merges into the timed queue. The test helper puts its own dispatcher in
 * the process-wide slot and restores the former one when it ends.
 */
#include "sdk/dispatcher/dispatcher.h"

#include <exception>

#include "engine/log/log.h"

namespace tug {

MainThreadDispatcher::MainThreadDispatcher(Clock* clock)
    : clock_(clock != nullptr ? clock : &ownClock_) {}

// Due times are plain readings and are not converted: work due at 10.0 on the old clock waits
// until the new one reads 10.0.
void MainThreadDispatcher::SetClock(Clock* clock) {
    clock_ = clock != nullptr ? clock : &ownClock_;
}

void MainThreadDispatcher::Enqueue(Work work) {
    if (!work) return;
    if (std::this_thread::get_id() == mainThread_) {
        const double now = Now();
        std::lock_guard lock(mutex_);
        queue_.emplace(Key{now, nextSeq_++}, std::move(work));
        return;
    }
    // Off the main thread the clock is not read; the work gets only its number, and Pump supplies
    // the due time.
    std::lock_guard lock(mutex_);
    incoming_.emplace_back(nextSeq_++, std::move(work));
}

void MainThreadDispatcher::EnqueueAfter(double seconds, Work work) {
    if (!work) return;
    if (!(seconds > 0.0)) seconds = 0.0;  // also catches NaN
    const double due = Now() + seconds;
    std::lock_guard lock(mutex_);
    queue_.emplace(Key{due, nextSeq_++}, std::move(work));
}

void MainThreadDispatcher::Pump() {
    if (pumping_) return;
    pumping_ = true;
    // Clears the flag however Pump is left, an exception included; a flag left set would turn
    // later Pumps into no-ops.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{pumping_};

    // Pollers first: what they queue waits for the next Pump like any other new work.
    std::uint64_t limit = 0;
    {
        std::lock_guard lock(mutex_);
        limit = nextSeq_;
    }
    // Iterates over a copy because a poller may add or remove pollers. One removed during this
    // pass still runs if its turn is yet to come.
    const auto pollers = pollers_;
    for (const auto& [id, poll] : pollers) {
        try {
            poll();
        } catch (const std::exception& e) {
            Log::Errorf("Dispatcher: a poller failed: {}", e.what());
        }
    }

    // Work due within a microsecond counts as due: fixed steps of 0.1 s add up to a hair under
    // the time a delay of 0.5 s was set for.
    const double now = Now();
    const double dueLimit = now + 1e-6;
    std::vector<Work> ready;
    {
        std::lock_guard lock(mutex_);
        for (auto& [seq, work] : incoming_) queue_.emplace(Key{now, seq}, std::move(work));
        incoming_.clear();
        for (auto it = queue_.begin(); it != queue_.end() && it->first.due <= dueLimit;) {
            // If the counter stood at 5 when Pump began, work numbered 5 or more was queued since,
            // for example by a poller, and stays. The loop steps over it instead of stopping, as
            // older work may sit behind it in due-time order.
            if (it->first.seq >= limit) {
                ++it;
                continue;
            }
            ready.push_back(std::move(it->second));
            it = queue_.erase(it);
        }
    }
    // Runs after the lock is released, since callbacks may queue more work and the mutex is not
    // recursive. Work already moved to this list runs even if an earlier callback calls Clear.
    for (auto& work : ready) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Errorf("Dispatcher: a callback failed: {}", e.what());
        } catch (...) {
            Log::Error("Dispatcher: a callback failed");
        }
    }
}

MainThreadDispatcher::PollerId MainThreadDispatcher::AddPoller(std::function<void()> poll) {
    const PollerId id = nextPoller_++;
    pollers_.emplace_back(id, std::move(poll));
    return id;
}

void MainThreadDispatcher::RemovePoller(PollerId id) {
    std::erase_if(pollers_, [id](const auto& p) { return p.first == id; });
}

std::size_t MainThreadDispatcher::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + incoming_.size();
}

double MainThreadDispatcher::nextDueTime() const {
    std::lock_guard lock(mutex_);
    // Work from other threads has no due time until a Pump takes it, so it is reported as due now.
    if (!incoming_.empty()) return clock_->Now();
    return queue_.empty() ? -1.0 : queue_.begin()->first.due;
}

void MainThreadDispatcher::Clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    incoming_.clear();
}

namespace Dispatcher {
namespace {
std::unique_ptr<MainThreadDispatcher>& Slot() {
    static std::unique_ptr<MainThreadDispatcher> slot;
    return slot;
}
}  // namespace

// The dispatcher records the thread that creates it as the main thread, so the first call has to
// come from there.
MainThreadDispatcher& main() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<MainThreadDispatcher>();
    return *slot;
}

std::unique_ptr<MainThreadDispatcher> Install(std::unique_ptr<MainThreadDispatcher> dispatcher) {
    std::swap(Slot(), dispatcher);
    return dispatcher;
}
}  // namespace Dispatcher

ScopedTestDispatcher::ScopedTestDispatcher(double frameSeconds) : clock_(frameSeconds) {
    auto own = std::make_unique<MainThreadDispatcher>(&clock_);
    // The plain pointer is taken before ownership moves into the slot, which leaves `own` empty.
    dispatcher_ = own.get();
    previous_ = Dispatcher::Install(std::move(own));
}

ScopedTestDispatcher::~ScopedTestDispatcher() {
    // The dispatcher handed back is destroyed at the end of this statement, while the clock member
    // it points to still exists.
    Dispatcher::Install(std::move(previous_));
}

void ScopedTestDispatcher::Frame() {
    clock_.BeginFrame();
    dispatcher_->Pump();
}

void ScopedTestDispatcher::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

void ScopedTestDispatcher::Advance(double seconds) {
    // A small tolerance keeps 0.1 s at 60 frames a second from needing an extra frame.
    const double end = clock_.Now() + seconds - 1e-6;
    // With 1/60 s frames, 0.1 s takes six: five reach only about 0.083.
    do {
        Frame();
    } while (clock_.Now() < end);
}

bool ScopedTestDispatcher::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    const double end = clock_.Now() + maxSeconds;
    while (!done() && clock_.Now() < end) Frame();
    // Asks again after the loop, so `done` must give the same answer when called twice in a row.
    return done();
}

}  // namespace tug
