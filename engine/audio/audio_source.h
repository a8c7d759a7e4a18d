#pragma once
// AudioSource: a component that plays clips through the world's AudioSystem.
//
// Play() plays `clip` on the source's own voice, cutting short what that voice was playing;
// PlayOneShot() adds an overlapping voice that plays its clip once. Stop, Pause and UnPause act
// on every voice of the source. A source with playOnAwake plays whenever it is enabled;
// disabling it stops it. The heard level is volume (0 with mute) times the gain of
// outputAudioMixerGroup and the groups above it; changes to volume, mute, loop and the mixer
// take effect by the end of the frame. Clips play on real time: timeScale does not slow them.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace tug {

class AudioSystem;

class AudioSource : public Component {
  public:
    static void Reflect(TypeBuilder<AudioSource>& t);

    /// The clip Play() plays.
    std::shared_ptr<AudioClip> clip;
    /// Level from 0 to 1.
    float volume = 1.0f;
    /// Playback speed; 1 is normal. Applies to voices started after it is set.
    float pitch = 1.0f;
    /// Play() loops the clip until stopped; switching it affects the voice already playing.
    bool loop = false;
    /// Plays `clip` whenever the component becomes enabled and active.
    bool playOnAwake = true;
    /// Silences the source without stopping it.
    bool mute = false;
    /// The mixer group the sound goes through; none plays at the source's own level.
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    /// Plays `clip` from its start (or from the time set with setTime), stopping what this
    /// source's own voice was playing. One-shots go on.
    void Play();
    /// Stops every voice of this source, one-shots included.
    void Stop();
    /// Holds every voice where it is.
    void Pause();
    /// Lets paused voices go on.
    void UnPause();
    /// Plays `oneShot` once at volume * volumeScale, overlapping whatever plays already.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);

    /// True while any voice of this source is sounding (not paused, not finished).
    bool isPlaying() const;
    /// Seconds into `clip` of the source's own voice (0 when it is not playing).
    float time() const;
    /// Moves the own voice to `seconds` into the clip; when nothing plays, the next Play()
    /// starts there.
    void setTime(float seconds);

    /// The gain the voices get now (volume, mute and mixer groups).
    float EffectiveGain() const;

    // ---- lifecycle ----
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

  private:
    friend class AudioSystem;
    struct OneShot {
        VoiceId voice = 0;
        float scale = 1.0f;
    };
    AudioDevice* Device() const;
    AudioSystem* System() const;
    /// Drops voices that ended; pushes gain and loop changes to the device.
    void Sync(AudioDevice& device);
    void StopVoices();

    VoiceId voice_ = 0;
    std::vector<OneShot> oneShots_;
    float startAt_ = 0.0f;
    bool paused_ = false;
    bool appliedLoop_ = false;
};

}  // namespace tug
