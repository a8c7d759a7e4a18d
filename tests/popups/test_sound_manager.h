#pragma once
// A SoundManager for popup and dialog tests: "Sfx" and "Music" groups on `mixer` (their volumes
// exposed as "sfx" and "music"), a music source, and a short click clip that a recording audio
// device names "click".
#include <memory>

#include "audio/sound_manager.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/game_object.h"

namespace tug::testing {

inline SoundManager* MakeTestSoundManager(const std::shared_ptr<AudioMixer>& mixer) {
    auto sfx = mixer->AddGroup("Sfx");
    auto music = mixer->AddGroup("Music");
    mixer->ExposeParameter("sfx", sfx);
    mixer->ExposeParameter("music", music);
    GameObject* holder = GameObject::Create("SoundManager");
    GameObject* player = GameObject::Create("Music", holder->transform());
    auto* musicSource = player->AddComponent<AudioSource>();
    musicSource->playOnAwake = false;
    auto* sound = holder->AddComponent<SoundManager>();
    sound->music = musicSource;
    sound->mixer = mixer;
    sound->musicGroup = music;
    sound->sfxGroup = sfx;
    sound->voiceGroup = sfx;
    sound->clickSound = Synth::MakeClip(
        "click", Synth::Tone(Synth::Waveform::Sine, 880.0f, 0.05f, 8000, 0.5f), 8000);
    return sound;
}

}  // namespace tug::testing
