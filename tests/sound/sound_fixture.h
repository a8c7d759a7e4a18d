#pragma once
// A headless world with a recording audio device, the game's mixer layout built in code, test
// operating-system services and a way to make a wired SoundManager.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/sound_manager.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/synth.h"
#include "engine/math/random.h"
#include "engine/os/os.h"
#include "engine/testing/world_test.h"
#include "game/setting_data.h"

namespace tug {

class SoundTest : public WorldTest {
  protected:
    SoundTest() {
        auto recorder = std::make_unique<NullAudioDevice>();
        device = recorder.get();
        world.AddSystem<AudioSystem>(std::move(recorder));
        musicGroup = mixer->AddGroup("Music");
        sfxGroup = mixer->AddGroup("Sfx");
        voiceGroup = mixer->AddGroup("Voice");
        mixer->ExposeParameter("music", musicGroup);
        mixer->ExposeParameter("sfx", sfxGroup);
        SettingData::Data = SettingDictionary::Defaults();
        Random::InitState(1234);
    }
    ~SoundTest() override { SettingData::ResetState(); }

    /// A clip of a plain tone; distinct names keep the device's records apart.
    static std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds = 0.5f) {
        return Synth::MakeClip(
            name, Synth::Tone(Synth::Waveform::Sine, 440.0f, seconds, 8000, 0.5f), 8000);
    }

    /// A manager on an object "SoundManager" with its music player on a child "Music".
    SoundManager* MakeManager(bool active = true) {
        GameObject* holder = GameObject::Create("SoundManager");
        GameObject* player = GameObject::Create("Music", holder->transform());
        auto* musicSource = player->AddComponent<AudioSource>();
        musicSource->playOnAwake = false;
        musicSource->outputAudioMixerGroup = musicGroup;
        if (!active) holder->SetActive(false);
        auto* manager = holder->AddComponent<SoundManager>();
        manager->music = musicSource;
        manager->mixer = mixer;
        manager->musicGroup = musicGroup;
        manager->sfxGroup = sfxGroup;
        manager->voiceGroup = voiceGroup;
        return manager;
    }

    /// The exposed volume `parameter`, decibels.
    float Decibels(const char* parameter) const {
        float value = 12345.0f;
        EXPECT_TRUE(mixer->GetFloat(parameter, value)) << parameter;
        return value;
    }

    /// Audio sources on the manager's own object (the music player is on its child).
    static int SourcesOn(const SoundManager* manager) {
        return static_cast<int>(manager->gameObject()->GetComponents<AudioSource>().size());
    }

    int Plays(const std::string& clip) const {
        return device->CountEvents(AudioEventKind::Play, clip);
    }
    int Stops(const std::string& clip) const {
        return device->CountEvents(AudioEventKind::Stop, clip);
    }
    int Voices(const std::string& clip) const { return device->ActiveVoicesOf(clip); }

    ScopedTestOs os;
    NullAudioDevice* device = nullptr;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>("Main");
    std::shared_ptr<AudioMixerGroup> musicGroup, sfxGroup, voiceGroup;
};

}  // namespace tug
