/*
 * Tests AudioSource against a device that records events instead of making sound. Calls on the
 * source become voices on the device, and each world frame moves them forward by 0.02 s and passes
 * on changed loop, volume and mixer settings. The tests therefore change the source, run frames
 * and compare the source's own state with the voices and events of the device. Positions are
 * compared with a tolerance just above one frame.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/synth.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace tug {
namespace {

// A world at 50 frames a second with a recording audio device and one speaker object.
class AudioSourceTest : public ::testing::Test {
  protected:
    AudioSourceTest() {
        auto recorder = std::make_unique<NullAudioDevice>();
        // The raw pointer is taken before ownership moves to the audio system; it stays valid only
        // as long as the world does.
        device = recorder.get();
        world.AddSystem<AudioSystem>(std::move(recorder));
        speaker = GameObject::Create("Speaker");
        source = speaker->AddComponent<AudioSource>();
        // Set after the component was added, so play-on-awake finds no clip and each test begins
        // without recorded events.
        source->clip = beep;
        music = mixer.AddGroup("Music");
        mixer.ExposeParameter("music", music);
    }
    // Adding 0.5 rounds to the nearest frame, so 0.06 s gives 3 frames even if the product falls
    // slightly below 3.
    void Seconds(double seconds) { world.RunFrames(static_cast<int>(seconds * 50.0 + 0.5)); }

    World world{std::make_unique<FixedStepClock>(0.02)};
    NullAudioDevice* device = nullptr;
    // Half a second, 660 Hz.
    std::shared_ptr<AudioClip> beep =
        Synth::MakeClip("beep", Synth::Tone(Synth::Waveform::Sine, 660.0f, 0.5f, 8000, 0.5f), 8000);
    std::shared_ptr<AudioClip> chime = Synth::MakeClip(
        "chime", Synth::Tone(Synth::Waveform::Triangle, 880.0f, 0.3f, 8000, 0.5f), 8000);
    GameObject* speaker = nullptr;
    AudioSource* source = nullptr;
    AudioMixer mixer{"Main"};
    std::shared_ptr<AudioMixerGroup> music;
};

TEST_F(AudioSourceTest, PlayWhilePlayingRestartsFromTheBeginning) {
    source->Play();
    Seconds(0.3);
    EXPECT_NEAR(source->time(), 0.3f, 0.021f);
    source->Play();
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(device->ActiveVoicesOf("beep"), 1);  // the first play was cut short
    // A restart is recorded as Stop. The End counted at the bottom therefore belongs to the second
    // play alone.
    EXPECT_EQ(device->CountEvents(AudioEventKind::Stop, "beep"), 1);
    Seconds(0.3);
    EXPECT_TRUE(source->isPlaying());  // 0.3 s into the new play, not 0.6 s into the first
    Seconds(0.3);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(device->CountEvents(AudioEventKind::End, "beep"), 1);
}

TEST_F(AudioSourceTest, PlayOnlyWhenNotPlayingLeavesARunningSoundAlone) {
    auto playIfIdle = [&] {
        if (!source->isPlaying()) source->Play();
    };
    playIfIdle();
    Seconds(0.2);
    playIfIdle();
    EXPECT_EQ(device->CountEvents(AudioEventKind::Play, "beep"), 1);
    EXPECT_NEAR(source->time(), 0.2f, 0.021f);
    // 0.2 + 0.4 = 0.6 s is past the half second of the clip.
    Seconds(0.4);  // the clip has ended
    EXPECT_FALSE(source->isPlaying());
    playIfIdle();
    EXPECT_EQ(device->CountEvents(AudioEventKind::Play, "beep"), 2);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndThePlayingClip) {
    source->Play();
    Seconds(0.2);
    source->PlayOneShot(beep);
    source->PlayOneShot(beep, 0.5f);
    source->PlayOneShot(chime);
    EXPECT_EQ(device->ActiveVoicesOf("beep"), 3);
    EXPECT_EQ(device->ActiveVoicesOf("chime"), 1);
    EXPECT_EQ(device->CountEvents(AudioEventKind::Stop), 0);
    // Event 0 is the Play, event 1 the one-shot at full volume and event 2 the one at half volume.
    EXPECT_EQ(device->events()[2].gain, 0.5f);
    // By then the first play has had 0.6 s of its 0.5 s and the chime 0.4 s of its 0.3 s, while
    // the one-shots of beep are 0.4 s into their 0.5 s.
    Seconds(0.4);  // the first play and the chime are done; the one-shots of beep go on
    EXPECT_EQ(device->ActiveVoicesOf("beep"), 2);
    EXPECT_EQ(device->ActiveVoicesOf("chime"), 0);
    // One-shots count for isPlaying but not for time, which follows the source's own voice. Stop
    // below ends both kinds.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);  // the source's own voice has ended
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(device->activeVoices(), 0);
}

TEST_F(AudioSourceTest, LoopPlaysUntilStopped) {
    source->loop = true;
    source->Play();
    Seconds(2.0);
    EXPECT_TRUE(source->isPlaying());
    // Two seconds are four passes of the clip, yet one voice carries them all: a wrap records
    // neither an End nor a new Play.
    EXPECT_EQ(device->CountEvents(AudioEventKind::End), 0);
    EXPECT_EQ(device->CountEvents(AudioEventKind::Play), 1);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    Seconds(0.1);
    EXPECT_EQ(device->activeVoices(), 0);
}

TEST_F(AudioSourceTest, LoopSwitchedOnAfterPlayTakesHoldOfThePlayingVoice) {
    source->Play();
    source->loop = true;  // music is started, then set to loop
    Seconds(2.0);
    EXPECT_TRUE(source->isPlaying());
    source->loop = false;  // the current pass finishes, then it ends
    // One pass lasts 0.5 s, so 0.6 s is enough for it to run out wherever it stood.
    Seconds(0.6);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, MixerParametersReachPlayingVoicesByTheEndOfTheFrame) {
    source->outputAudioMixerGroup = music;
    source->volume = 0.5f;
    source->loop = true;
    source->Play();
    // The newest event is the Play just made, and it carries the id of the voice to watch.
    const VoiceId voice = device->events().back().voice;
    EXPECT_FLOAT_EQ(device->GainOf(voice), 0.5f);
    mixer.SetFloat("music", -80.0f);
    // Mixer and source settings reach a playing voice during a frame, so each change below needs
    // one before the gain is read.
    world.Frame();
    EXPECT_EQ(device->GainOf(voice), 0.0f);
    EXPECT_TRUE(source->isPlaying());  // muted, not stopped
    mixer.SetFloat("music", 1.0f);
    world.Frame();
    // 1 dB is a factor of 10^(1 / 20), about 1.12202, on top of the source's volume of 0.5.
    EXPECT_NEAR(device->GainOf(voice), 0.5f * 1.12202f, 1e-4f);
    mixer.master()->setVolumeDecibels(-6.0206f);
    source->mute = true;
    world.Frame();
    EXPECT_EQ(device->GainOf(voice), 0.0f);
    source->mute = false;
    world.Frame();
    // The master's -6.0206 dB halves the gain once more: 0.5 * 0.5 * 1.12202. Muting left the
    // volume itself unchanged.
    EXPECT_NEAR(device->GainOf(voice), 0.25f * 1.12202f, 1e-4f);
}

TEST_F(AudioSourceTest, PlayOnAwakeFollowsTheObjectsActiveState) {
    source->loop = true;
    // Switched off first, so the clip and loop of the new source are in place before it is
    // enabled; play-on-awake acts at that moment.
    speaker->SetActive(false);
    auto* looping = speaker->AddComponent<AudioSource>();
    looping->clip = chime;
    looping->loop = true;
    speaker->SetActive(true);  // enabled with playOnAwake (the default): plays
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_TRUE(source->isPlaying());  // the first one has playOnAwake too
    speaker->SetActive(false);
    EXPECT_FALSE(looping->isPlaying());
    EXPECT_EQ(device->activeVoices(), 0);
    // With both flags off, activation starts nothing, which also shows that voices cut by
    // deactivation are not resumed.
    looping->playOnAwake = false;
    source->playOnAwake = false;
    speaker->SetActive(true);
    EXPECT_EQ(device->activeVoices(), 0);
}

TEST_F(AudioSourceTest, DestroyedSourceFallsSilent) {
    source->loop = true;
    source->Play();
    Destroy(speaker);
    world.Frame();
    EXPECT_EQ(device->activeVoices(), 0);
    // The system must let go of the source too, or it would go on updating a destroyed component.
    EXPECT_EQ(world.GetSystem<AudioSystem>()->trackedSources(), 0);
}

TEST_F(AudioSourceTest, PlayingADisabledSourceIsRefusedWithAWarning) {
    LogCapture log;
    source->setEnabled(false);
    source->Play();
    source->Play();
    source->PlayOneShot(beep);
    EXPECT_EQ(device->activeVoices(), 0);
    // Three refused calls leave a single line with this text, so a call repeated each frame does
    // not flood the log.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "AudioSource.Play on 'Speaker'"), 1);
}

TEST_F(AudioSourceTest, PauseHoldsTimeAndTheApplicationPausePausesEverything) {
    source->Play();
    Seconds(0.1);
    source->Pause();
    // A paused source reports that it is not playing, although its position is kept for UnPause.
    EXPECT_FALSE(source->isPlaying());
    Seconds(1.0);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.1f, 0.021f);

    world.SendApplicationPause(true);
    EXPECT_TRUE(world.GetSystem<AudioSystem>()->applicationPaused());
    Seconds(1.0);
    EXPECT_NEAR(source->time(), 0.1f, 0.021f);
    world.SendApplicationPause(false);
    // 0.1 s before the pause plus 0.5 s now is past the clip's end; the paused second did not
    // count.
    Seconds(0.5);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, SoundKeepsRealTimeWhenTheGameIsStopped) {
    world.time().timeScale = 0.0f;
    source->Play();
    // With a time scale of 0 the clip still runs out, since voices advance by unscaled time.
    Seconds(0.6);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, TimeCanBeSetBeforeAndDuringPlay) {
    // A position set while idle is kept as the start of the next Play: 0.4 + 0.06 = 0.46 s.
    source->setTime(0.4f);
    EXPECT_EQ(source->time(), 0.4f);
    source->Play();
    Seconds(0.06);
    EXPECT_NEAR(source->time(), 0.46f, 0.021f);
    source->setTime(0.1f);
    EXPECT_NEAR(source->time(), 0.1f, 1e-6f);
    Seconds(0.2);
    // Now at about 0.3 s. Without the jump back the clip would have passed its end at 0.5 s.
    EXPECT_TRUE(source->isPlaying());
}

TEST(AudioTypes, SourceIsRegisteredWithItsFields) {
    RegisterAudioTypes();
    const TypeInfo* type = TypeRegistry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    for (const char* field :
         {"clip", "volume", "pitch", "loop", "playOnAwake", "mute", "outputAudioMixerGroup"}) {
        EXPECT_NE(type->FindField(field), nullptr) << field;
    }
    EXPECT_NE(type->FindMethod("Play"), nullptr);
    EXPECT_NE(type->FindMethod("Stop"), nullptr);
}

TEST(AudioWorld, AWorldWithoutAnAudioSystemGetsANullOne) {
    World world{std::make_unique<FixedStepClock>(0.02)};
    auto* speaker = GameObject::Create("Speaker");
    auto* source = speaker->AddComponent<AudioSource>();
    source->clip = Synth::MakeClip("tick", Synth::Silence(0.1f, 8000), 8000);
    source->Play();
    // The system was never added by the test; playing the source created it.
    ASSERT_NE(world.GetSystem<AudioSystem>(), nullptr);
    EXPECT_STREQ(world.GetSystem<AudioSystem>()->device().backendName(), "null");
    EXPECT_TRUE(source->isPlaying());
}

}  // namespace
}  // namespace tug
