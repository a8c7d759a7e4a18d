/*
 * Holds one manager's top-level tweens and moves them forward on each Tick. Add puts a new tween
 * in added_, and Tick merges that list into active_ before walking it, so tweens created by
 * callbacks wait for the next Tick. A tween placed in a sequence keeps its slot here until Sweep
 * drops it, which is why the loops skip entries with a parent. Killing likewise only marks an
 * entry; Sweep releases it later, once it is not busy. Queries and kills cover both lists, and one
 * global pointer selects the current manager.
 */
#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_core.h"

namespace tug {

using detail::TweenCore;

bool TweenManager::AnyPlaying() const {
    // A tween still waiting in added_ counts too, while one that is paused, complete or owned by a
    // sequence does not.
    for (const auto* list : {&active_, &added_}) {
        for (const auto& core : *list) {
            if (!core->killed && core->parent == nullptr && core->playing && !core->complete) {
                return true;
            }
        }
    }
    return false;
}

namespace {
TweenManager* gCurrent = nullptr;

TweenManager& Fallback() {
    static TweenManager manager;
    return manager;
}
}  // namespace

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    // Current() would otherwise hand out a destroyed manager; with null it returns the fallback.
    if (gCurrent == this) gCurrent = nullptr;
    for (auto* list : {&active_, &added_}) {
        for (const auto& core : *list) {
            if (core->parent == nullptr) core->Abandon();
        }
        list->clear();
    }
}

TweenManager& TweenManager::Current() {
    return gCurrent != nullptr ? *gCurrent : Fallback();
}

void TweenManager::Bind(TweenManager* manager) {
    gCurrent = manager;
}

void TweenManager::Add(const std::shared_ptr<TweenCore>& core) {
    core->manager = this;
    added_.push_back(core);
}

void TweenManager::Merge() {
    if (added_.empty()) return;
    active_.insert(active_.end(), std::make_move_iterator(added_.begin()),
                   std::make_move_iterator(added_.end()));
    added_.clear();
}

void TweenManager::Tick(float deltaTime, float unscaledDeltaTime) {
    // A nested Tick would merge and sweep active_ under the outer loop, leaving its count and
    // index wrong.
    if (ticking_) {
        Log::Warning("TweenManager.Tick: called from inside a tween callback; ignored");
        return;
    }
    // A broken frame time (NaN, infinity) would make endless tweens spin for ever: stand still.
    if (!std::isfinite(deltaTime) || !std::isfinite(unscaledDeltaTime)) {
        if (!warnedBadDelta_) {
            Log::Warningf(
                "TweenManager.Tick: the frame time is not a finite number (deltaTime {}, "
                "unscaledDeltaTime {}); tweens did not advance",
                deltaTime, unscaledDeltaTime);
            warnedBadDelta_ = true;
        }
        return;
    }
    // Tweens created since the last Tick join now; the ones created during this Tick wait in
    // added_ for the next.
    Merge();
    ticking_ = true;
    const std::size_t count = active_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* core = active_[i].get();
        if (core->killed || core->parent != nullptr || !core->playing || core->complete) continue;
        if (core->LinkExpired()) {
            core->KillNow();
            continue;
        }
        const double delta = core->unscaled ? unscaledDeltaTime : deltaTime;
        // With deltaTime 0 and unscaledDeltaTime 0.02, a scaled tween is skipped and an unscaled
        // one advances by 0.02; a negative step is skipped too.
        if (delta > 0.0) core->Advance(delta);
    }
    ticking_ = false;
    if (dirty_) Sweep();
}

void TweenManager::Sweep() {
    // Cleared before the scan, because the predicate sets it again for a busy tween that must wait
    // for a later Sweep.
    dirty_ = false;
    auto gone = [this](const std::shared_ptr<TweenCore>& core) {
        // Dropped without Release, since the sequence still needs its callbacks and values.
        if (core->parent != nullptr) return true;  // now owned by its sequence
        if (!core->killed) return false;
        if (core->Busy()) {
            dirty_ = true;  // still on the stack: release it next time
            return false;
        }
        core->Release();
        return true;
    };
    std::erase_if(active_, gone);
    std::erase_if(added_, gone);
}

int TweenManager::Count() const {
    int count = 0;
    for (const auto* list : {&active_, &added_}) {
        for (const auto& core : *list) {
            if (!core->killed && core->parent == nullptr) ++count;
        }
    }
    return count;
}

namespace {
/// Kills the top-level tweens of `list` that `match` selects. Callbacks may add tweens to the
/// lists while this runs, so it walks by index over the entries present at the start.
template <class Match>
int KillMatching(std::vector<std::shared_ptr<TweenCore>>& list, bool complete, Match match) {
    int count = 0;
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The copy keeps the tween alive while its callbacks run, even if one of them adds a tween
        // and the vector reallocates.
        std::shared_ptr<TweenCore> core = list[i];
        if (core->killed || core->parent != nullptr || !match(*core)) continue;
        core->DoKill(complete);
        ++count;
    }
    return count;
}
}  // namespace

int TweenManager::KillAll(bool complete) {
    auto all = [](const TweenCore&) { return true; };
    return KillMatching(active_, complete, all) + KillMatching(added_, complete, all);
}

int TweenManager::Kill(const Object* target, bool complete) {
    // A null target would otherwise match tweens that were never given one.
    if (target == nullptr) return 0;
    auto byTarget = [target](const TweenCore& core) { return core.target.get() == target; };
    return KillMatching(active_, complete, byTarget) + KillMatching(added_, complete, byTarget);
}

bool TweenManager::IsTweening(const Object* target) const {
    if (target == nullptr) return false;
    for (const auto* list : {&active_, &added_}) {
        for (const auto& core : *list) {
            if (!core->killed && core->parent == nullptr && core->playing && !core->complete &&
                core->target.get() == target) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace tug
