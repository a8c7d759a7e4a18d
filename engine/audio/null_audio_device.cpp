/*
 * Imitates playback without making a sound: voices are entries in a table whose positions move
 * only when Update is called. Play adds an entry; Stop, or reaching the end in Update, removes it,
 * and from then on the id is treated as unknown. Calls that change something pass through Record,
 * which builds the event log that CountEvents searches. Setters given an unknown id or an
 * unchanged value leave both the table and the log alone.
 */
#include "engine/audio/null_audio_device.h"

#include <algorithm>
#include <cmath>

#include "engine/time/time.h"

namespace tug {

const char* AudioEventKindName(AudioEventKind kind) {
    switch (kind) {
        case AudioEventKind::Play:
            return "play";
        case AudioEventKind::Stop:
            return "stop";
        case AudioEventKind::End:
            return "end";
        case AudioEventKind::Pause:
            return "pause";
        case AudioEventKind::Resume:
            return "resume";
        case AudioEventKind::Gain:
            return "gain";
        case AudioEventKind::Loop:
            return "loop";
        case AudioEventKind::PauseAll:
            return "pause_all";
        case AudioEventKind::ResumeAll:
            return "resume_all";
    }
    return "?";
}

// Copies the voice's values as they are now, so callers change the voice first and erase it
// afterwards. `voice` is null for events that concern the whole device, which leaves the clip
// fields at their defaults.
void NullAudioDevice::Record(AudioEventKind kind, VoiceId id, const Voice* voice) {
    AudioEvent e;
    e.frame = Time::frameCount();
    e.kind = kind;
    e.voice = id;
    if (voice != nullptr) {
        e.clip = voice->clip->name();
        e.gain = voice->params.gain;
        e.loop = voice->params.loop;
        e.pitch = voice->params.pitch;
        e.position = voice->position;
    }
    // Drops the older half once twice the kept number is reached, so a push costs O(1) on average.
    if (events_.size() >= 2 * kKeptAudioEvents) {
        // The newest kKeptAudioEvents stay and the push below adds one, so the log holds between
        // that many and twice as many once it has filled. Counts taken over a long run therefore
        // miss the dropped events.
        events_.erase(events_.begin(),
                      events_.end() - static_cast<std::ptrdiff_t>(kKeptAudioEvents));
    }
    events_.push_back(std::move(e));
}

VoiceId NullAudioDevice::Play(const std::shared_ptr<const AudioClip>& clip,
                              const VoiceParams& params) {
    if (!clip) return 0;
    Voice voice;
    voice.clip = clip;
    voice.params = params;
    voice.params.gain = std::clamp(params.gain, 0.0f, 1.0f);
    // Written as a negated test so that NaN is replaced too, along with zero and negative rates
    // that would never reach the end.
    if (!(voice.params.pitch > 0.0f)) voice.params.pitch = 1.0f;
    // A start time past the end is pulled back to the end; the next Update that moves the voice
    // then ends it, or wraps it if it loops.
    voice.position = std::clamp(params.startTime, 0.0, static_cast<double>(clip->length()));
    const VoiceId id = nextId_++;
    auto& stored = voices_.emplace(id, std::move(voice)).first->second;
    Record(AudioEventKind::Play, id, &stored);
    return id;
}

void NullAudioDevice::Stop(VoiceId voice) {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // Has to come before the erase, because the event is read from the entry.
    Record(AudioEventKind::Stop, voice, &it->second);
    voices_.erase(it);
}

void NullAudioDevice::SetPaused(VoiceId voice, bool paused) {
    const auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.paused == paused) return;
    it->second.paused = paused;
    Record(paused ? AudioEventKind::Pause : AudioEventKind::Resume, voice, &it->second);
}

void NullAudioDevice::SetGain(VoiceId voice, float gain) {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // Clamped before the comparison: asking for 1.5 on a voice already at 1 records no event.
    gain = std::clamp(gain, 0.0f, 1.0f);
    if (it->second.params.gain == gain) return;
    it->second.params.gain = gain;
    Record(AudioEventKind::Gain, voice, &it->second);
}

void NullAudioDevice::SetLoop(VoiceId voice, bool loop) {
    const auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.params.loop == loop) return;
    it->second.params.loop = loop;
    Record(AudioEventKind::Loop, voice, &it->second);
}

VoiceState NullAudioDevice::State(VoiceId voice) const {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) return VoiceState::None;
    return it->second.paused ? VoiceState::Paused : VoiceState::Playing;
}

double NullAudioDevice::Position(VoiceId voice) const {
    const auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0 : it->second.position;
}

// Leaves each voice's own paused flag untouched, so State still reports Playing while everything
// is held, and voices paused singly remain so after the resume.
void NullAudioDevice::SetAllPaused(bool paused) {
    if (allPaused_ == paused) return;
    allPaused_ = paused;
    Record(paused ? AudioEventKind::PauseAll : AudioEventKind::ResumeAll, 0, nullptr);
}

// Stop erases the entry it is given, so the loop takes the first one afresh each time instead of
// holding an iterator. Each voice gets its own Stop event.
void NullAudioDevice::StopAll() {
    while (!voices_.empty()) Stop(voices_.begin()->first);
}

void NullAudioDevice::Update(double realSeconds) {
    // The negated test also turns away NaN, which would otherwise spoil every position.
    if (allPaused_ || !(realSeconds > 0.0)) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.paused) {
            const double length = v.clip->length();
            // Position counts clip seconds, not real ones: 0.5 real seconds at pitch 2 move it by
            // 1.
            v.position += realSeconds * v.params.pitch;
            if (v.position >= length) {
                if (v.params.loop && length > 0.0) {
                    // Keeps the overshoot, so loops do not drift: in a 2 second clip, 2.25 becomes
                    // 0.25, and a step spanning several passes wraps just as well. An empty clip
                    // takes the other branch, since fmod by 0 gives NaN. Wrapping records no
                    // event.
                    v.position = std::fmod(v.position, length);
                } else {
                    // Set before Record, so the End event reports the clip's length and not the
                    // overshoot.
                    v.position = length;
                    Record(AudioEventKind::End, it->first, &v);
                    // erase returns the following entry, so `continue` must skip the increment
                    // below or a voice would be passed over.
                    it = voices_.erase(it);
                    continue;
                }
            }
        }
        ++it;
    }
}

int NullAudioDevice::CountEvents(AudioEventKind kind, std::string_view clip) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) {
        // An empty `clip` counts events of this kind for every clip.
        return e.kind == kind && (clip.empty() || e.clip == clip);
    }));
}

int NullAudioDevice::ActiveVoicesOf(std::string_view clip) const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [&](const auto& v) {
        return v.second.clip->name() == clip;
    }));
}

float NullAudioDevice::GainOf(VoiceId voice) const {
    const auto it = voices_.find(voice);
    // Stored gains lie between 0 and 1, so -1 tells an ended voice from a silent one.
    return it == voices_.end() ? -1.0f : it->second.params.gain;
}

bool NullAudioDevice::LoopOf(VoiceId voice) const {
    const auto it = voices_.find(voice);
    return it != voices_.end() && it->second.params.loop;
}

}  // namespace tug
