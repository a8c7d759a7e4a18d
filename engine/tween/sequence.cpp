// The sequence handle: building a timeline.
#include <algorithm>

#include "engine/tween/tween.h"
#include "engine/tween/tween_core.h"

namespace tug {

using detail::SequenceCore;

namespace {

// Gives null for an empty handle, a killed sequence or a core of another kind; the cast is valid
// only after the IsSequence check. Callers then skip the edit but still return the handle, so a
// chain keeps going.
SequenceCore* Timeline(const std::shared_ptr<detail::TweenCore>& core) {
    if (!core || core->killed || !core->IsSequence()) return nullptr;
    return static_cast<SequenceCore*>(core.get());
}

}  // namespace

// The start is recorded before Place runs, so a following Join gets the same start: on a 2 s
// timeline both begin at 2.
Sequence& Sequence::Append(const Tween& tween) {
    if (SequenceCore* seq = Timeline(core_); seq && seq->Accepts(tween.core_, "Append")) {
        seq->lastPlaced = seq->duration;
        seq->Place(tween.core_, seq->duration);
    }
    return *this;
}

// Leaves lastPlaced alone, so several joins in a row share one start.
Sequence& Sequence::Join(const Tween& tween) {
    if (SequenceCore* seq = Timeline(core_); seq && seq->Accepts(tween.core_, "Join")) {
        seq->Place(tween.core_, seq->lastPlaced);
    }
    return *this;
}

// A negative position becomes 0, and a later Join uses the clamped value.
Sequence& Sequence::Insert(float atPosition, const Tween& tween) {
    if (SequenceCore* seq = Timeline(core_); seq && seq->Accepts(tween.core_, "Insert")) {
        seq->lastPlaced = std::max(0.0f, atPosition);
        seq->Place(tween.core_, seq->lastPlaced);
    }
    return *this;
}

// Shift comes first to make room; run after Place, it would move the new tween as well.
Sequence& Sequence::Prepend(const Tween& tween) {
    if (SequenceCore* seq = Timeline(core_); seq && seq->Accepts(tween.core_, "Prepend")) {
        seq->Shift(tween.core_->FullDuration());
        seq->lastPlaced = 0.0;
        seq->Place(tween.core_, 0.0, true);
    }
    return *this;
}

// Adds no element, only length, so the next Append starts later while a Join still uses the
// earlier lastPlaced. Negative seconds add nothing.
Sequence& Sequence::AppendInterval(float seconds) {
    if (SequenceCore* seq = Timeline(core_); seq && seq->CanChange("AppendInterval")) {
        seq->duration += std::max(0.0f, seconds);
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (SequenceCore* seq = Timeline(core_); seq && seq->CanChange("PrependInterval")) {
        seq->Shift(std::max(0.0f, seconds));
    }
    return *this;
}

// The current duration is passed as a fixed position, so time appended afterwards does not delay
// the callback.
Sequence& Sequence::AppendCallback(TweenCallback callback) {
    if (SequenceCore* seq = Timeline(core_))
        seq->PlaceCallback(std::move(callback), seq->duration, false, "AppendCallback");
    return *this;
}

Sequence& Sequence::PrependCallback(TweenCallback callback) {
    if (SequenceCore* seq = Timeline(core_))
        seq->PlaceCallback(std::move(callback), 0.0, true, "PrependCallback");
    return *this;
}

Sequence& Sequence::InsertCallback(float atPosition, TweenCallback callback) {
    if (SequenceCore* seq = Timeline(core_)) {
        seq->PlaceCallback(std::move(callback), std::max(0.0f, atPosition), false,
                           "InsertCallback");
    }
    return *this;
}

}  // namespace tug
