#pragma once
// AudioSystem: the world's audio. It owns the output device, moves voice time on every frame,
// keeps the playing state of sources current and applies volume and mixer changes.
//
//   world.AddSystem<AudioSystem>(std::make_unique<SdlMixerAudioDevice>());
//
// A world without one gets one with a NullAudioDevice the first time a source plays.
#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace tug {

class AudioSource;

class AudioSystem final : public WorldSystem {
  public:
    /// Plays through `device` (a NullAudioDevice when none is given).
    explicit AudioSystem(std::unique_ptr<AudioDevice> device = nullptr);
    ~AudioSystem() override;

    AudioDevice& device() const { return *device_; }
    /// The world's system, added with a null device when it has none.
    static AudioSystem& Of(World& world);

    /// Pauses or resumes every sound (the application went to the background or came back).
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return device_->allPaused(); }

    /// Sources with voices, for inspection.
    int trackedSources() const { return static_cast<int>(sources_.size()); }

    void PreUpdate(World& world) override;
    void Render(World& world) override;

  private:
    friend class AudioSource;
    void Track(AudioSource* source);
    void SyncSources();

    std::unique_ptr<AudioDevice> device_;
    std::vector<Ref<AudioSource>> sources_;
};

/// Names the audio component types so content can create them by name.
void RegisterAudioTypes();

}  // namespace tug
