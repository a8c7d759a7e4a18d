#include "engine/routine/routine.h"

#include <algorithm>

#include "engine/log/log.h"

namespace tug {
namespace {
// Time comparisons allow for the rounding of summed float frame deltas.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// Release made the scheduler the owner of the frames, so they must be destroyed here or they would
// leak.
RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Routine routine, const Object* owner,
                                      std::string_view ownerName) {
    if (!routine.valid() || routine.done()) return {};
    Entry e;
    e.id = nextId_++;
    e.handle = routine.Release();
    if (owner != nullptr) {
        e.owner = owner->control();
        e.ownerId = owner->instanceId();
        // Counted only for owned routines; Drop takes the count back under the same condition.
        ++perOwner_[e.ownerId];
    }
    e.ownerName = ownerName;
    // The first resume enters the root itself; BeginWait later points leaf at whichever nested
    // frame suspended.
    e.handle.promise().leaf = e.handle;
    ++live_;
    const std::uint64_t id = e.id;
    ++busy_;  // indices stay valid while busy: nothing is erased, only appended
    entries_.push_back(std::move(e));
    const std::size_t index = entries_.size() - 1;
    // A routine that finishes without suspending is dropped here. The caller still gets a
    // non-empty handle, for which IsRunning is false.
    if (!Resume(index)) Drop(entries_[index]);
    --busy_;
    Compact();
    return {id};
}

bool RoutineScheduler::Resume(std::size_t index) {
    // Resumed code may call Start, which resumes another routine inside this one, so the outer id
    // is put back afterwards.
    const std::uint64_t previous = running_;
    running_ = entries_[index].id;
    auto root = entries_[index].handle;
    auto leaf = root.promise().leaf;
    // The old predicate pointer refers to an awaiter that goes away as the routine continues, so
    // it must not outlive this point.
    root.promise().wait = {};
    leaf.resume();
    running_ = previous;
    Entry& self = entries_[index];  // the vector may have grown; re-read by index
    // Only the root's exception is looked at: one thrown in a nested routine is rethrown in its
    // caller by await_resume and gets here if nobody caught it.
    if (root.done()) {
        if (root.promise().exception) {
            try {
                std::rethrow_exception(root.promise().exception);
            } catch (const std::exception& ex) {
                Log::Errorf("Routine of '{}' stopped by an exception: {}", self.ownerName,
                            ex.what());
            } catch (...) {
                Log::Errorf("Routine of '{}' stopped by an unknown exception", self.ownerName);
            }
        }
        return false;
    }
    // Drop sets the flag when a routine stops itself; false tells the caller to drop it now that
    // its frame is suspended.
    return !self.stopRequested;
}

void RoutineScheduler::Drop(Entry& e) {
    if (!e.handle) return;
    if (e.id == running_) {
        // Destroying a running frame is undefined; it is dropped when its resume returns.
        e.stopRequested = true;
        return;
    }
    // Emptied before destroy, so a Drop of the same entry from a destructor returns at once.
    auto handle = std::exchange(e.handle, {});
    if (e.owner) {
        auto it = perOwner_.find(e.ownerId);
        if (it != perOwner_.end() && --it->second <= 0) perOwner_.erase(it);
    }
    e.owner.reset();
    --live_;
    needsCompact_ = true;
    ++busy_;
    handle.destroy();  // may run destructors that stop other routines; e is not touched after
    --busy_;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : entries_) {
        if (e.id == handle.id && e.handle) {
            Drop(e);
            break;
        }
    }
    Compact();
}

void RoutineScheduler::StopAll(const Object* owner) {
    if (owner == nullptr || perOwner_.find(owner->instanceId()) == perOwner_.end()) return;
    const std::uint64_t ownerId = owner->instanceId();
    // The size is read on each pass because destructors run by Drop may append routines.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].handle && entries_[i].ownerId == ownerId && entries_[i].owner) {
            Drop(entries_[i]);
        }
    }
    Compact();
}

void RoutineScheduler::Clear() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].handle) Drop(entries_[i]);
    }
    Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (!handle) return false;
    for (const auto& e : entries_) {
        if (e.id == handle.id) return e.handle && !e.stopRequested;
    }
    return false;
}

int RoutineScheduler::CountFor(const Object* owner) const {
    if (owner == nullptr) return 0;
    auto it = perOwner_.find(owner->instanceId());
    return it == perOwner_.end() ? 0 : it->second;
}

bool RoutineScheduler::Due(const RoutineWait& wait, const TimeState& state) {
    // A wait begun in frame 10 is first checked in frame 11, so even WaitForSeconds{0} lasts one
    // frame.
    if (state.frameCount <= wait.frame) return false;
    switch (wait.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::GameTime:
            // The slack lets a wait until 2.0 end at 1.9999995 and not a frame later.
            return state.time + kTimeSlack >= wait.until;
        case RoutineWait::Kind::RealTime:
            return state.realtimeSinceStartup + kTimeSlack >= wait.until;
        case RoutineWait::Kind::Until:
            return wait.predicate == nullptr || (*wait.predicate)();
        case RoutineWait::Kind::While:
            return wait.predicate == nullptr || !(*wait.predicate)();
    }
    return true;
}

void RoutineScheduler::Tick(const TimeState& state) {
    ++busy_;
    // Routines started during this tick have already run to their first wait; they are not
    // resumed again until a later frame (their wait frame equals this one).
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Emptied by an earlier routine in this tick, but not erased yet.
        if (!entries_[i].handle) continue;
        if (entries_[i].stopRequested || (entries_[i].owner && !entries_[i].owner->alive)) {
            Drop(entries_[i]);  // stopped, or the owner died: end quietly
            continue;
        }
        if (!Due(entries_[i].handle.promise().wait, state)) continue;
        if (!Resume(i)) Drop(entries_[i]);
    }
    --busy_;
    Compact();
}

void RoutineScheduler::AddWake(WakeTime& wake) const {
    for (const Entry& e : entries_) {
        if (!e.handle || e.stopRequested) continue;
        const RoutineWait& wait = e.handle.promise().wait;
        switch (wait.kind) {
            case RoutineWait::Kind::GameTime:
                wake.AtGame(wait.until);
                break;
            case RoutineWait::Kind::RealTime:
                wake.AtReal(wait.until);
                break;
            case RoutineWait::Kind::Until:
            case RoutineWait::Kind::While:
                // A condition reads state that input, a timer or a service callback changes:
                // it is checked again in the frame that follows one of them.
                break;
            default:
                wake.Now("a routine waiting for the next frame");
                return;
        }
    }
}

void RoutineScheduler::Compact() {
    // needsCompact_ stays set while busy, so the outermost call does the erasing.
    if (busy_ > 0 || !needsCompact_) return;
    needsCompact_ = false;
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

}  // namespace tug
