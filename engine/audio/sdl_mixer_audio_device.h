#pragma once
// SdlMixerAudioDevice: real sound output through SDL_mixer.
//
// Implements: voices on mixer channels (grown on demand), per-voice gain, pause, loop switching,
// start offsets, pitch (by resampling the clip once per pitch), pause of all output.
// Clips are converted to the device's format once and cached until the clip is released.
// When no audio device can be opened, it logs one warning and behaves as a NullAudioDevice.
// With `openLater` the output stays closed, and sounds behave as with no device, until
// OpenOutput(); voices still sounding then go on, heard, from where their time has got to.
// Only one may be open at a time (SDL_mixer's output is process-wide).
//
// Known limits: gains above 1 are clipped to 1; switching a playing voice to looping restarts it
// on the frame after its current pass ends (a gap of up to one frame).
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/null_audio_device.h"

struct Mix_Chunk;

namespace tug {
struct MixerLibrary;
}

namespace tug {

struct SdlMixerOptions {
    int frequency = 44100;   ///< requested output rate, Hz
    int channels = 2;        ///< requested output channels
    int chunkSize = 1024;    ///< output buffer, sample frames
    int voices = 32;         ///< mixer channels to start with
    bool openLater = false;  ///< wait for OpenOutput() (the library loads then)
};

class SdlMixerAudioDevice final : public AudioDevice {
  public:
    explicit SdlMixerAudioDevice(const SdlMixerOptions& options = {});
    ~SdlMixerAudioDevice() override;
    SdlMixerAudioDevice(const SdlMixerAudioDevice&) = delete;
    SdlMixerAudioDevice& operator=(const SdlMixerAudioDevice&) = delete;

    /// Opens the output of a device made with `openLater`; nothing otherwise or a second time.
    void OpenOutput();

    /// True when real output is open; false when this device fell back to the null one.
    bool isOpen() const { return fallback_ == nullptr; }
    /// The null device used in place of the output, or nullptr when the output is open.
    NullAudioDevice* fallback() const { return fallback_.get(); }

    const char* backendName() const override;
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetLoop(VoiceId voice, bool loop) override;
    VoiceState State(VoiceId voice) const override;
    double Position(VoiceId voice) const override;
    int activeVoices() const override;
    void SetAllPaused(bool paused) override;
    bool allPaused() const override;
    void StopAll() override;
    void Update(double realSeconds) override;

  private:
    struct Chunk;
    struct EarlyVoice {  // a voice started before the output opened
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
    };
    struct Voice {
        std::shared_ptr<Chunk> chunk;
        Mix_Chunk* partial = nullptr;  // owned: the clip from a start offset, for the first pass
        int channel = -1;
        VoiceParams params;
        double length = 0.0;
        double position = 0.0;
        bool paused = false;
    };

    bool Open();
    VoiceId Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip,
                  const VoiceParams& params);
    std::shared_ptr<Chunk> ChunkFor(const std::shared_ptr<const AudioClip>& clip, float pitch);
    int StartOnChannel(int channel, Mix_Chunk* chunk, int loops);
    bool OwnsChannel(VoiceId id, const Voice& voice) const;
    void Release(Voice& voice);
    void ApplyGain(const Voice& voice) const;

    SdlMixerOptions options_;
    const MixerLibrary* mix_ = nullptr;
    std::unique_ptr<NullAudioDevice> fallback_;
    bool pendingOpen_ = false;
    std::map<VoiceId, EarlyVoice> earlyVoices_;
    bool initedSubsystem_ = false;
    int deviceFrequency_ = 0;
    std::uint16_t deviceFormat_ = 0;
    int deviceChannels_ = 0;
    std::vector<VoiceId> channelOwner_;
    std::map<VoiceId, Voice> voices_;
    std::map<std::pair<std::uint64_t, int>, std::shared_ptr<Chunk>> chunks_;
    VoiceId nextId_ = 1;
    bool allPaused_ = false;
};

}  // namespace tug
