#pragma once
// NullAudioDevice: plays nothing, keeps every voice's time as a real device would, and records
// each event with the game frame it happened in. The headless runner and the tests use it.
// Only the latest events are kept (see kKeptAudioEvents), so a long headless run stays flat.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"

namespace tug {

enum class AudioEventKind {
    Play,       ///< a voice started
    Stop,       ///< a voice was stopped
    End,        ///< a non-looping voice reached the end of its clip
    Pause,      ///< a voice was paused
    Resume,     ///< a paused voice went on
    Gain,       ///< a voice's gain changed
    Loop,       ///< a voice's loop flag changed
    PauseAll,   ///< all output paused
    ResumeAll,  ///< all output resumed
};

const char* AudioEventKindName(AudioEventKind kind);

struct AudioEvent {
    std::int64_t frame = 0;  ///< Time::frameCount() when it happened
    AudioEventKind kind = AudioEventKind::Play;
    VoiceId voice = 0;  ///< 0 for PauseAll / ResumeAll
    std::string clip;   ///< clip name; empty for PauseAll / ResumeAll
    float gain = 1.0f;  ///< the voice's gain after the event
    bool loop = false;  ///< the voice's loop flag after the event
    float pitch = 1.0f;
    double position = 0.0;  ///< seconds into the clip when it happened
};

/// The device keeps at least this many of its latest events, and never twice as many.
inline constexpr std::size_t kKeptAudioEvents = 1000;

class NullAudioDevice final : public AudioDevice {
  public:
    const char* backendName() const override { return "null"; }

    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetLoop(VoiceId voice, bool loop) override;
    VoiceState State(VoiceId voice) const override;
    double Position(VoiceId voice) const override;
    int activeVoices() const override { return static_cast<int>(voices_.size()); }
    void SetAllPaused(bool paused) override;
    bool allPaused() const override { return allPaused_; }
    void StopAll() override;
    void Update(double realSeconds) override;

    // ---- inspection (tests) ----
    /// The latest events (see kKeptAudioEvents), oldest first.
    const std::vector<AudioEvent>& events() const { return events_; }
    void ClearEvents() { events_.clear(); }
    /// Events of `kind`, of the clip named `clip` when it is not empty.
    int CountEvents(AudioEventKind kind, std::string_view clip = {}) const;
    /// Voices of the clip named `clip` that have not ended (playing or paused).
    int ActiveVoicesOf(std::string_view clip) const;
    /// The gain of a voice that has not ended; -1 when it has.
    float GainOf(VoiceId voice) const;
    /// The loop flag of a voice that has not ended.
    bool LoopOf(VoiceId voice) const;

  private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        double position = 0.0;
        bool paused = false;
    };
    void Record(AudioEventKind kind, VoiceId id, const Voice* voice);

    std::map<VoiceId, Voice> voices_;
    std::vector<AudioEvent> events_;
    VoiceId nextId_ = 1;
    bool allPaused_ = false;
};

}  // namespace tug
