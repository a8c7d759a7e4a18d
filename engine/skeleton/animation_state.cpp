/*
 * Plays named skeleton animations on numbered tracks, each with one current entry and a queue of
 * entries to follow. SetAnimation, AddAnimation and ClearTrack change the tracks at once but only
 * queue their events. Update moves the current entries, promotes queued ones that are due and then
 * dispatches, so listeners run after the tracks have settled. Apply is separate: it poses a
 * skeleton from the current times and changes no playback state.
 */
#include "engine/skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/skeleton/skeleton.h"

namespace tug {

namespace {
/// Completions one update may raise for a looping entry (a huge step must not hang the frame).
constexpr int kMaxLoopsPerUpdate = 64;

void Warn(const std::string& text) {
    if (World* world = World::CurrentOrNull()) {
        world->Misuse(text);
    } else {
        Log::Warning(text);
    }
}
}  // namespace

// ---- TrackEvent ----

int TrackEvent::AddListener(Listener listener) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void TrackEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// A listener removed by another one during this call still runs this time, and one added now is
// first called at the next Invoke.
void TrackEvent::Invoke(TrackEntry& entry) {
    if (listeners_.empty()) return;
    // A copy: listeners may add or remove listeners while they run.
    const auto listeners = listeners_;
    for (const auto& [id, fn] : listeners) {
        if (fn) fn(entry);
    }
}

// ---- TrackEntry ----

void TrackEntry::setTimeScale(float value) {
    if (!advanced_) {
        // Not moved yet: a backwards entry starts from its end, or from where the entry it
        // replaced was unless that one rested at the start; a forwards one from the start.
        if (value < 0.0f && timeScale_ >= 0.0f) {
            time_ = resumeTime_ > 0.0f ? resumeTime_ : duration();
        } else if (value >= 0.0f && timeScale_ < 0.0f) {
            time_ = 0.0f;
        }
    }
    timeScale_ = value;
}

// Marking the entry as advanced keeps a later setTimeScale from moving it off this position.
// Seeking a non-looping entry to the end it is heading for raises no Complete: Advance finds it
// already there and only sets complete_ again.
void TrackEntry::setAnimationTime(float seconds) {
    time_ = std::clamp(seconds, 0.0f, duration());
    advanced_ = true;
    complete_ = false;
}

// ---- AnimationState ----

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    events_.reserve(8);
    dispatching_.reserve(8);
}

const SkeletonAnimationData* AnimationState::Find(std::string_view name, const char* call) const {
    const SkeletonAnimationData* animation = data_->FindAnimation(name);
    if (animation == nullptr) {
        Warn(std::string("SKELETON: ") + call + ": skeleton '" + data_->name +
             "' has no animation named '" + std::string(name) + "'; nothing was played");
    }
    return animation;
}

// Growing the list may move the tracks, so a returned reference must not be kept across another
// call with a higher number. Asking for track 3 first also creates empty tracks 0 to 2.
AnimationState::Track& AnimationState::TrackAt(int track) {
    if (track < 0) {
        Warn("SKELETON: track numbers start at 0; track " + std::to_string(track) +
             " was taken as 0");
        track = 0;
    }
    if (static_cast<std::size_t>(track) >= tracks_.size()) {
        tracks_.resize(static_cast<std::size_t>(track) + 1);
    }
    return tracks_[static_cast<std::size_t>(track)];
}

TrackEntryHandle AnimationState::NewEntry(int track, const SkeletonAnimationData& animation,
                                          bool loop) {
    auto entry = std::make_shared<TrackEntry>();
    entry->animation_ = &animation;
    // Matches TrackAt, which also takes a negative number as 0.
    entry->track_ = std::max(track, 0);
    entry->loop = loop;
    return entry;
}

void AnimationState::Queue(const TrackEntryHandle& entry, EventKind kind) {
    events_.emplace_back(entry, kind);
}

// End is queued only for an entry that had become current, so it pairs with a Start. One dropped
// while still waiting in the queue is just marked as ended.
void AnimationState::EndEntry(const TrackEntryHandle& entry) {
    const bool wasCurrent = entry->current_;
    entry->current_ = false;
    entry->ended_ = true;
    if (wasCurrent) Queue(entry, EventKind::End);
}

void AnimationState::MakeCurrent(Track& track, TrackEntryHandle entry) {
    entry->current_ = true;
    Queue(entry, EventKind::Start);
    track.current = std::move(entry);
}

TrackEntryHandle AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    const SkeletonAnimationData* animation = Find(name, "SetAnimation");
    if (animation == nullptr) return nullptr;
    Track& t = TrackAt(track);
    TrackEntryHandle entry = NewEntry(track, *animation, loop);
    if (t.current) {
        // Kept only when the same animation is restarted, so that setTimeScale can turn it
        // backwards from where it was.
        if (t.current->animation_ == animation) entry->resumeTime_ = t.current->time_;
        // The old entry ends before the new one becomes current, so listeners get End before
        // Start.
        EndEntry(t.current);
    }
    for (const TrackEntryHandle& queued : t.queue) EndEntry(queued);
    t.queue.clear();
    MakeCurrent(t, entry);
    return entry;
}

TrackEntryHandle AnimationState::AddAnimation(int track, std::string_view name, bool loop,
                                              float delay) {
    const SkeletonAnimationData* animation = Find(name, "AddAnimation");
    if (animation == nullptr) return nullptr;
    Track& t = TrackAt(track);
    TrackEntryHandle entry = NewEntry(track, *animation, loop);
    entry->delay = delay;
    // With a positive delay even an empty track queues the entry, because Update is what counts
    // the delay down.
    if (!t.current && t.queue.empty() && delay <= 0.0f) {
        MakeCurrent(t, entry);
        return entry;
    }
    const TrackEntryHandle& before = t.queue.empty() ? t.current : t.queue.back();
    // Counts from the loops already done: behind a looping entry that has finished 2, the new one
    // waits for the third. Update uses this number only while the current entry loops.
    if (before) entry->waitForLoops_ = before->loops_ + 1;
    t.queue.push_back(entry);
    return entry;
}

TrackEntryHandle AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<std::size_t>(track)].current;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return;
    Track& t = tracks_[static_cast<std::size_t>(track)];
    if (t.current) EndEntry(t.current);
    t.current.reset();
    for (const TrackEntryHandle& queued : t.queue) EndEntry(queued);
    t.queue.clear();
}

void AnimationState::ClearTracks() {
    for (int i = 0; i < trackCount(); ++i) ClearTrack(i);
}

void AnimationState::Advance(const TrackEntryHandle& entry, float dt) {
    const float step = dt * entry->timeScale_;
    // A paused entry stays unadvanced, so setTimeScale may still choose its starting point.
    if (step == 0.0f) return;
    entry->advanced_ = true;
    const float d = entry->duration();
    // This must come before the looping branch, where subtracting a zero length would never end.
    if (!(d > 0.0f)) {
        // An animation without length arrives at once.
        if (!entry->complete_) {
            entry->complete_ = true;
            ++entry->loops_;
            Queue(entry, EventKind::Complete);
        }
        return;
    }
    // Wraps in either direction. With length 1, time 0.75 and step 2.5, t goes from 3.25 to 0.25
    // in 3 wraps, which queues three Completes. Backwards from 0.25 by 0.5 it goes from -0.25 to
    // 0.75 in one. Only the events are capped; loops_ takes the full number.
    if (entry->loop) {
        float t = entry->time_ + step;
        int wraps = 0;
        if (step > 0.0f) {
            while (t >= d) {
                t -= d;
                ++wraps;
            }
        } else {
            while (t <= 0.0f) {
                t += d;
                ++wraps;
            }
        }
        entry->time_ = std::clamp(t, 0.0f, d);
        entry->loops_ += wraps;
        for (int i = 0; i < std::min(wraps, kMaxLoopsPerUpdate); ++i) {
            Queue(entry, EventKind::Complete);
        }
        return;
    }
    // The exact comparisons hold because clamp returns the bound itself once it is reached or
    // passed. An entry resting at its target has wasThere set, so Complete is not queued again on
    // each update.
    const float target = step > 0.0f ? d : 0.0f;
    const bool wasThere = entry->time_ == target;
    entry->time_ = std::clamp(entry->time_ + step, 0.0f, d);
    entry->complete_ = entry->time_ == target;
    if (entry->complete_ && !wasThere) {
        ++entry->loops_;
        Queue(entry, EventKind::Complete);
    }
}

void AnimationState::Update(float dt) {
    const float scaled = dt * timeScale;
    for (Track& t : tracks_) {
        if (t.current) Advance(t.current, scaled);
        while (!t.queue.empty()) {
            // A copy of the handle, since pop_front destroys the queued one before MakeCurrent
            // uses it.
            const TrackEntryHandle next = t.queue.front();
            bool ready = true;
            if (t.current) {
                ready = t.current->loop ? t.current->loops_ >= next->waitForLoops_
                                        : t.current->complete_;
            }
            if (!ready) break;
            // The delay runs from the moment the entry is ready, not from when it was added, and
            // in scaled time of either sign. A delay of 0.5 with steps of 0.2 reaches 0.6 and
            // starts in the third update. A looping current entry plays on meanwhile.
            if (next->waited_ < next->delay) {
                next->waited_ += std::fabs(scaled);
                if (next->waited_ < next->delay) break;
            }
            t.queue.pop_front();
            if (t.current) EndEntry(t.current);
            MakeCurrent(t, next);
        }
    }
    // Listeners may call SetAnimation, which can resize tracks_ or clear a queue, so they must not
    // run inside the loop above.
    Dispatch();
}

void AnimationState::Dispatch() {
    if (dispatchingNow_) return;  // the loop below picks up what listeners queue
    dispatchingNow_ = true;
    while (!events_.empty()) {
        // Listeners add to events_ while this batch is walked, and the swap keeps that from
        // invalidating the iteration. The handles in the batch also keep entries alive after their
        // track has let them go.
        dispatching_.swap(events_);
        for (auto& [entry, kind] : dispatching_) {
            switch (kind) {
                case EventKind::Start:
                    entry->Start.Invoke(*entry);
                    Start.Invoke(*entry);
                    break;
                case EventKind::Complete:
                    // Replaced or cleared since: it never completes.
                    if (entry->ended_) break;
                    entry->Complete.Invoke(*entry);
                    Complete.Invoke(*entry);
                    break;
                case EventKind::End:
                    entry->End.Invoke(*entry);
                    End.Invoke(*entry);
                    break;
            }
        }
        dispatching_.clear();
    }
    dispatchingNow_ = false;
}

void AnimationState::Apply(Skeleton& skeleton) const {
    // Starting from the setup pose leaves nothing over from the previous frame. Tracks then apply
    // in rising order, each on the pose left by the lower ones.
    skeleton.SetToSetupPose();
    for (const Track& t : tracks_) {
        if (t.current) t.current->animation_->Apply(skeleton, t.current->time_);
    }
}

bool AnimationState::moving() const {
    if (!(timeScale > 0.0f)) return false;
    for (const Track& t : tracks_) {
        // A queued entry needs further updates to come due, even while the current one rests at
        // its end.
        if (!t.queue.empty()) return true;
        if (t.current && (t.current->loop || !t.current->isComplete())) return true;
    }
    return false;
}

}  // namespace tug
