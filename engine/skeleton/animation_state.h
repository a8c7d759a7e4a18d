#pragma once
// AnimationState: named animations played on numbered tracks of one skeleton.
//
//   TrackEntryHandle entry = state.SetAnimation(0, "buckle", false);
//   entry->setTimeScale(-1.0f);                       // backwards, from the end
//   entry->Complete += [](TrackEntry& e) { ... };     // once it reaches its end
//   state.Update(Time::deltaTime());
//   state.Apply(skeleton);
//
// Each track plays one entry at a time, with more queued behind it (AddAnimation). Tracks are
// applied in increasing number over the setup pose, so a higher track's keys win.
//
// Time. An update advances each current entry by dt * state timeScale * entry timeScale. A
// non-looping entry stops at its end (forwards) or its start (backwards) and holds that pose; a
// looping one wraps around. An entry whose time scale is made negative before it has advanced
// starts from the end of its animation, or, when it replaced an entry playing the same
// animation that was not resting at the start, from where that entry was (so a reversed
// animation runs back from the pose on screen).
//
// Events, raised after the update that caused them, on the entry first, then on the state:
//   Start     the entry became current (the update after SetAnimation, or when a queued entry
//             takes over)
//   Complete  a non-looping entry arrived at the end it is heading for (once per arrival);
//             a looping entry finished a loop (once per loop, either direction)
//   End       the entry stopped being current (replaced, cleared, or followed by a queued one)
// An entry that has been replaced or cleared never raises Complete again, not even for an
// arrival earlier in the same update.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/skeleton/skeleton_data.h"

namespace tug {

class AnimationState;
class Skeleton;
class TrackEntry;

/// A list of listeners of one kind of track event.
class TrackEvent {
  public:
    using Listener = std::function<void(TrackEntry&)>;
    /// Adds a listener; returns its id for RemoveListener.
    int AddListener(Listener listener);
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    TrackEvent& operator+=(Listener listener) {
        AddListener(std::move(listener));
        return *this;
    }
    /// Calls every listener once; listeners added meanwhile wait for the next time.
    void Invoke(TrackEntry& entry);

  private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

class TrackEntry {
  public:
    const SkeletonAnimationData& animation() const { return *animation_; }
    const std::string& animationName() const { return animation_->name; }
    int trackIndex() const { return track_; }
    /// Seconds of one play of the animation.
    float duration() const { return animation_->duration; }

    bool loop = false;
    /// Seconds a queued entry waits after the one before it completed.
    float delay = 0.0f;

    float timeScale() const { return timeScale_; }
    /// Speed of this entry; negative plays backwards (see the top of this file).
    void setTimeScale(float value);
    /// Seconds into the animation, 0 to duration().
    float animationTime() const { return time_; }
    /// Puts the entry at a time (clamped to the animation).
    void setAnimationTime(float seconds);

    /// A non-looping entry resting at the end it was heading for.
    bool isComplete() const { return complete_; }
    /// Loops finished by a looping entry.
    int completedLoops() const { return loops_; }
    /// True while it is the current entry of its track.
    bool isCurrent() const { return current_; }
    /// True once it was replaced or cleared (it never completes again).
    bool isEnded() const { return ended_; }

    TrackEvent Start;
    TrackEvent Complete;
    TrackEvent End;

  private:
    friend class AnimationState;
    const SkeletonAnimationData* animation_ = nullptr;
    int track_ = 0;
    float timeScale_ = 1.0f;
    float time_ = 0.0f;
    float resumeTime_ = -1.0f;  // time of the replaced entry of the same animation
    float waited_ = 0.0f;       // queued: seconds waited after the one before completed
    int waitForLoops_ = 0;      // queued behind a looping entry: its loop count to pass
    int loops_ = 0;
    bool advanced_ = false;  // moved (or was placed) at least once
    bool complete_ = false;
    bool current_ = false;
    bool ended_ = false;
};

/// Shared handle to a track entry: stays valid after the entry has ended.
using TrackEntryHandle = std::shared_ptr<TrackEntry>;

class AnimationState {
  public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    /// Multiplies the time of every track; 0 freezes them all.
    float timeScale = 1.0f;

    /// Plays `name` on `track` now, replacing its current entry (which ends without completing)
    /// and dropping what was queued. Null, with one warning, for an unknown animation.
    TrackEntryHandle SetAnimation(int track, std::string_view name, bool loop);
    /// Queues `name` after the last entry of `track`: it starts `delay` seconds after that one
    /// completes (non-looping: reaches its end; looping: finishes the loop under way), or at once
    /// on an empty track. Null, with one warning, for an unknown animation.
    TrackEntryHandle AddAnimation(int track, std::string_view name, bool loop, float delay = 0.0f);
    /// The entry playing on `track`, or null.
    TrackEntryHandle GetCurrent(int track) const;
    /// Ends the current and queued entries of `track`; its bones go back to the setup pose.
    void ClearTrack(int track);
    void ClearTracks();
    int trackCount() const { return static_cast<int>(tracks_.size()); }
    /// True while a track has an entry still to play (looping, unfinished or queued).
    bool moving() const;

    /// Advances every track by `dt` seconds (times the time scales), then raises the events.
    void Update(float dt);
    /// Poses `skeleton`: setup pose, then each track's current entry in track order.
    void Apply(Skeleton& skeleton) const;

    /// Raised for every entry of every track, after the entry's own listeners.
    TrackEvent Start;
    TrackEvent Complete;
    TrackEvent End;

  private:
    enum class EventKind { Start, Complete, End };
    struct Track {
        TrackEntryHandle current;
        std::deque<TrackEntryHandle> queue;
    };

    const SkeletonAnimationData* Find(std::string_view name, const char* call) const;
    Track& TrackAt(int track);
    TrackEntryHandle NewEntry(int track, const SkeletonAnimationData& animation, bool loop);
    void EndEntry(const TrackEntryHandle& entry);
    void MakeCurrent(Track& track, TrackEntryHandle entry);
    void Advance(const TrackEntryHandle& entry, float dt);
    void Queue(const TrackEntryHandle& entry, EventKind kind);
    void Dispatch();

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Track> tracks_;
    std::vector<std::pair<TrackEntryHandle, EventKind>> events_;
    std::vector<std::pair<TrackEntryHandle, EventKind>> dispatching_;
    bool dispatchingNow_ = false;
};

}  // namespace tug
