/*
 * Keeps timed calls in one flat list and runs the due ones from Tick. Cancelling or finishing a
 * call only clears its live flag, because a called method may re-enter the scheduler while Tick is
 * walking the list by index. Dead entries are erased once the outermost Tick ends.
 */
#include "engine/core/invoke.h"

#include <algorithm>

#include "engine/core/reflect.h"

namespace tug {
namespace {
// Absorbs rounding in summed times: a call due at 2.0 already runs at 1.9999995.
constexpr double kTimeSlack = 1e-6;
}

void InvokeScheduler::Schedule(Component* target, const MethodInfo* method, double due,
                               float repeat, std::int64_t frame) {
    entries_.push_back({target, method, due, repeat, frame, true});
}

void InvokeScheduler::Cancel(const Component* target, std::string_view name) {
    for (auto& e : entries_) {
        if (e.live && e.target.get() == target && (name.empty() || e.method->name == name)) {
            e.live = false;
            dirty_ = true;
        }
    }
}

bool InvokeScheduler::IsInvoking(const Component* target, std::string_view name) const {
    for (const auto& e : entries_) {
        if (e.live && e.target.get() == target && (name.empty() || e.method->name == name)) {
            return true;
        }
    }
    return false;
}

void InvokeScheduler::Clear() {
    for (auto& e : entries_) e.live = false;
    dirty_ = true;
    // During a tick the list must not shrink, since Tick indexes up to a size taken at its start.
    if (busy_ == 0) {
        entries_.clear();
        dirty_ = false;
    }
}

int InvokeScheduler::count() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live; }));
}

void InvokeScheduler::AddWake(WakeTime& wake) const {
    for (const Entry& e : entries_) {
        if (e.live && e.target) wake.AtGame(e.due);
    }
}

void InvokeScheduler::Tick(const TimeState& state) {
    ++busy_;
    // Calls scheduled during this tick wait for a later frame; each entry runs at most once a
    // frame (a repeat shorter than a frame catches up one call per frame).
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (!e.live) continue;
        if (!e.target) {
            e.live = false;
            dirty_ = true;
            continue;
        }
        if (e.frame >= state.frameCount || state.time + kTimeSlack < e.due) continue;
        Component* target = e.target.get();
        const MethodInfo* method = e.method;
        if (e.repeat > 0.0f) {
            // Steps from the due time, not from now, so lateness does not build up: due 1.0,
            // repeat 0.5, run at 1.2 gives 1.5.
            e.due += e.repeat;
        } else {
            // Retired before the call, so the method sees itself as no longer pending and can
            // schedule itself again.
            e.live = false;
            dirty_ = true;
        }
        method->call(*target, MethodArg{});  // may add entries: `e` is not used after this
    }
    --busy_;
    if (busy_ == 0 && dirty_) {
        std::erase_if(entries_, [](const Entry& x) { return !x.live; });
        dirty_ = false;
    }
}

}  // namespace tug
