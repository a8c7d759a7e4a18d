/*
 * Ties one world's audio sources to its output device at two points of the frame. PreUpdate moves
 * voice time on and then syncs the sources; Render syncs them again, so that gain and loop changes
 * made in between still reach the device that frame. Track adds a source to the list, and
 * SyncSources takes it out.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_device.h"
#include "engine/log/log.h"

namespace tug {

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device)
    : device_(device ? std::move(device) : std::make_unique<NullAudioDevice>()) {}

AudioSystem::~AudioSystem() {
    device_->StopAll();
}

AudioSystem& AudioSystem::Of(World& world) {
    if (AudioSystem* system = world.GetSystem<AudioSystem>()) return *system;
    Log::Info("Audio: this world has no audio system; sounds go to a null device");
    return world.AddSystem<AudioSystem>();
}

void AudioSystem::SetApplicationPaused(bool paused) {
    device_->SetAllPaused(paused);
}

void AudioSystem::Track(AudioSource* source) {
    const Ref<AudioSource> ref(source);
    if (std::find(sources_.begin(), sources_.end(), ref) == sources_.end()) {
        sources_.push_back(ref);
    }
}

void AudioSystem::SyncSources() {
    std::erase_if(sources_, [&](const Ref<AudioSource>& ref) {
        AudioSource* source = ref.get();
        if (source == nullptr) return true;
        source->Sync(*device_);
        // Judged after Sync has dropped ended voices. A source removed here is synced again only
        // after another Track call.
        return source->voice_ == 0 && source->oneShots_.empty();
    });
}

void AudioSystem::PreUpdate(World& world) {
    // Sound runs on real time: a paused game (timeScale 0) still hears its music.
    device_->Update(world.time().unscaledDeltaTime);
    SyncSources();
}

void AudioSystem::Render(World&) {
    SyncSources();
}

void RegisterAudioTypes() {
    TUG_USE_TYPE(AudioSource);
}

}  // namespace tug
