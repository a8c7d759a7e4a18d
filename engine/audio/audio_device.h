#pragma once
// AudioDevice: the voice interface every audio backend implements.
//
// A voice is one playing copy of a clip. Play starts a new voice each time, so one-shots of the
// same clip overlap; Stop, pause, gain and loop act on one voice. Voices end by themselves when a
// non-looping clip reaches its end. Backends:
//   SdlMixerAudioDevice  the real output (SDL_mixer), falling back to the null device
//   NullAudioDevice      no output; keeps time and records every event for tests and traces
// Call Update once a frame from the main thread; every call is main-thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace tug {

/// Identity of one voice; 0 means none. Never reused by a device.
using VoiceId = std::uint64_t;

struct VoiceParams {
    float gain = 1.0f;       ///< linear, 0 to 1 (backends clip above 1)
    float pitch = 1.0f;      ///< playback rate multiplier, > 0
    bool loop = false;       ///< start again at the end, until stopped
    double startTime = 0.0;  ///< seconds into the clip to start at
};

enum class VoiceState { None, Playing, Paused };

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    /// Short backend name for logs ("sdl_mixer", "null").
    virtual const char* backendName() const = 0;

    /// Starts a new voice of `clip`; returns 0 when the clip is null or no voice can be had.
    virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip,
                         const VoiceParams& params) = 0;
    /// Ends the voice; nothing when it has already ended.
    virtual void Stop(VoiceId voice) = 0;
    /// Holds the voice where it is, or lets it go on.
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    /// Linear gain of the voice, 0 to 1.
    virtual void SetGain(VoiceId voice, float gain) = 0;
    /// Switches looping of a playing voice; turning it off lets the current pass finish.
    virtual void SetLoop(VoiceId voice, bool loop) = 0;

    /// None once the voice has ended or was stopped (or never existed).
    virtual VoiceState State(VoiceId voice) const = 0;
    bool IsPlaying(VoiceId voice) const { return State(voice) == VoiceState::Playing; }
    /// Seconds into the clip of the voice's play head; 0 when it has ended.
    virtual double Position(VoiceId voice) const = 0;
    /// Voices that have not ended.
    virtual int activeVoices() const = 0;

    /// Pauses or resumes all output (the application went to the background or came back).
    /// Voices paused one by one stay paused on resume.
    virtual void SetAllPaused(bool paused) = 0;
    virtual bool allPaused() const = 0;
    /// Stops every voice.
    virtual void StopAll() = 0;

    /// Advances voice time by `realSeconds` and retires voices that reached their end.
    virtual void Update(double realSeconds) = 0;
};

}  // namespace tug
