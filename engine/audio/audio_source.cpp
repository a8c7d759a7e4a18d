/*
 * Plays a clip and overlapping one-shots through the current world's audio device, keeping voice
 * ids to control them. The source has one voice of its own, replaced by each Play, and a list of
 * one-shots with their own volume scales. Starting a sound registers the source with the
 * AudioSystem through Track; Sync drops the ids of ended voices and brings the others up to date
 * with the fields. Disabling or destroying the source stops its voices, and without a current
 * world no sound is started.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tug {

TUG_COMPONENT(AudioSource, Component)

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
        .method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop)
        .method("Pause", &AudioSource::Pause)
        .method("UnPause", &AudioSource::UnPause);
}

// Looked up on each call, so the source keeps no pointer that could outlast its world.
AudioSystem* AudioSource::System() const {
    World* world = World::CurrentOrNull();
    return world != nullptr ? &AudioSystem::Of(*world) : nullptr;
}

AudioDevice* AudioSource::Device() const {
    AudioSystem* system = System();
    return system != nullptr ? &system->device() : nullptr;
}

float AudioSource::EffectiveGain() const {
    if (mute) return 0.0f;
    // Only the source's own volume is limited to 1; a group above 0 dB can push the result higher.
    // Volume 0.5 through a group with gain 0.1 gives 0.05.
    const float level = std::clamp(volume, 0.0f, 1.0f);
    return outputAudioMixerGroup ? level * outputAudioMixerGroup->EffectiveGain() : level;
}

void AudioSource::Play() {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        if (World* world = World::CurrentOrNull()) {
            world->Misuse("AudioSource.Play on '" + name() +
                          "', which is disabled or inactive: enable it first");
        }
        return;
    }
    AudioSystem* system = System();
    if (system == nullptr) return;
    AudioDevice& device = system->device();
    // Ends the previous own voice so that it cannot play on without an id here; one-shots are left
    // running.
    if (voice_ != 0) device.Stop(voice_);
    voice_ = device.Play(
        clip, {.gain = EffectiveGain(), .pitch = pitch, .loop = loop, .startTime = startAt_});
    // The start time serves one Play only; the next begins at 0 unless setTime is called again.
    startAt_ = 0.0f;
    // Remembers what the device was told, so Sync calls SetLoop only when the field has changed.
    appliedLoop_ = loop;
    paused_ = false;
    system->Track(this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    if (!isActiveAndEnabled()) {
        if (World* world = World::CurrentOrNull()) {
            world->Misuse("AudioSource.PlayOneShot on '" + name() +
                          "', which is disabled or inactive: enable it first");
        }
        return;
    }
    AudioSystem* system = System();
    if (system == nullptr) return;
    const float scale = std::max(volumeScale, 0.0f);
    const VoiceId id =
        system->device().Play(oneShot, {.gain = EffectiveGain() * scale, .pitch = pitch});
    // An id of 0 means no voice started, so there is nothing to keep or track.
    if (id == 0) return;
    // The scale is kept apart from the gain so that Sync can apply later volume changes: with
    // scale 0.4, raising the volume from 0.5 to 1 moves the ungrouped voice from 0.2 to 0.4.
    oneShots_.push_back({id, scale});
    system->Track(this);
}

void AudioSource::StopVoices() {
    AudioDevice* device = Device();
    if (device != nullptr) {
        if (voice_ != 0) device->Stop(voice_);
        for (const OneShot& shot : oneShots_) device->Stop(shot.voice);
    }
    // The ids are dropped even when no device could be reached, so none is left over for a later
    // call.
    voice_ = 0;
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::Stop() {
    StopVoices();
    // Disabling goes through StopVoices alone and keeps a pending start time; an explicit Stop
    // discards it.
    startAt_ = 0.0f;
}

void AudioSource::Pause() {
    AudioDevice* device = Device();
    if (device == nullptr) return;
    if (voice_ != 0) device->SetPaused(voice_, true);
    for (const OneShot& shot : oneShots_) device->SetPaused(shot.voice, true);
    paused_ = voice_ != 0 || !oneShots_.empty();
}

void AudioSource::UnPause() {
    AudioDevice* device = Device();
    if (device == nullptr) return;
    if (voice_ != 0) device->SetPaused(voice_, false);
    for (const OneShot& shot : oneShots_) device->SetPaused(shot.voice, false);
    paused_ = false;
}

// A paused voice does not count, since the device reports it as Paused rather than Playing.
bool AudioSource::isPlaying() const {
    const AudioDevice* device = Device();
    if (device == nullptr) return false;
    if (voice_ != 0 && device->IsPlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&](const OneShot& shot) { return device->IsPlaying(shot.voice); });
}

// With no live voice this is the pending start time: after setTime(2.5) on a silent source it
// returns 2.5, and the next Play starts there.
float AudioSource::time() const {
    const AudioDevice* device = Device();
    if (device == nullptr || voice_ == 0) return startAt_;
    if (device->State(voice_) == VoiceState::None) return startAt_;
    return static_cast<float>(device->Position(voice_));
}

void AudioSource::setTime(float seconds) {
    seconds = std::max(seconds, 0.0f);
    AudioDevice* device = Device();
    if (device == nullptr || voice_ == 0 || device->State(voice_) == VoiceState::None) {
        startAt_ = seconds;
        return;
    }
    // Restart the own voice at the new place, keeping its pause.
    const bool wasPaused = device->State(voice_) == VoiceState::Paused;
    // The pause state has to be read before this, because a stopped voice reports None.
    device->Stop(voice_);
    voice_ = device->Play(
        clip, {.gain = EffectiveGain(), .pitch = pitch, .loop = loop, .startTime = seconds});
    appliedLoop_ = loop;
    // The replacement starts out playing, so the pause must be applied again.
    if (wasPaused && voice_ != 0) device->SetPaused(voice_, true);
}

void AudioSource::Sync(AudioDevice& device) {
    // Ended voices go first, so the gain and loop updates below reach only voices that still
    // exist.
    if (voice_ != 0 && device.State(voice_) == VoiceState::None) voice_ = 0;
    std::erase_if(oneShots_, [&](const OneShot& shot) {
        return device.State(shot.voice) == VoiceState::None;
    });
    const float gain = EffectiveGain();
    if (voice_ != 0) {
        device.SetGain(voice_, gain);
        if (appliedLoop_ != loop) {
            device.SetLoop(voice_, loop);
            appliedLoop_ = loop;
        }
    }
    for (const OneShot& shot : oneShots_) device.SetGain(shot.voice, gain * shot.scale);
    if (voice_ == 0 && oneShots_.empty()) paused_ = false;
}

void AudioSource::OnEnable() {
    // Runs on each enable, so switching the source off and on starts the clip again.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    StopVoices();
}

void AudioSource::OnDestroy() {
    // Harmless after OnDisable: the ids are already cleared, so nothing is stopped twice.
    StopVoices();
}

void AudioSource::OnApplicationPause(bool paused) {
    // Passed to the shared system; this source's own pause state is not changed.
    if (AudioSystem* system = System()) system->SetApplicationPaused(paused);
}

}  // namespace tug
