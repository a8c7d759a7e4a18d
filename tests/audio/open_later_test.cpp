#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/null_audio_device.h"
#include "engine/audio/sdl_mixer_audio_device.h"
#include "engine/audio/synth.h"
#include "engine/log/log.h"

namespace tug {
namespace {

std::shared_ptr<AudioClip> Tone(const char* name, float seconds) {
    return Synth::MakeClip(name, Synth::Tone(Synth::Waveform::Sine, 440.0f, seconds, 8000), 8000);
}

// A device whose output opens later: until then it is the null device, and the voices still
// sounding when it opens go on under the same identities.
class OpenLater : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(OpenLater, VoicesStartedBeforeTheOutputGoOnWhenItOpens) {
    SdlMixerAudioDevice device({.openLater = true});
    EXPECT_FALSE(device.isOpen());
    EXPECT_STREQ(device.backendName(), "null");
    const VoiceId music = device.Play(Tone("music", 4.0f), {.loop = false});
    const VoiceId held = device.Play(Tone("held", 4.0f), {});
    const VoiceId blip = device.Play(Tone("blip", 0.05f), {});
    device.SetLoop(music, true);
    device.SetPaused(held, true);
    device.Update(0.5);
    ASSERT_FALSE(device.IsPlaying(blip));  // ended before the output opened

    device.OpenOutput();
    ASSERT_TRUE(device.isOpen());
    EXPECT_STREQ(device.backendName(), "sdl_mixer");
    EXPECT_EQ(device.State(music), VoiceState::Playing);
    EXPECT_EQ(device.State(held), VoiceState::Paused);
    EXPECT_EQ(device.State(blip), VoiceState::None);
    EXPECT_NEAR(device.Position(music), 0.5, 0.01);
    EXPECT_NEAR(device.Position(held), 0.0, 0.01);
    EXPECT_EQ(device.activeVoices(), 2);

    const VoiceId later = device.Play(Tone("later", 1.0f), {});
    EXPECT_GT(later, blip);  // identities are never reused across the switch
    device.Stop(music);
    EXPECT_EQ(device.State(music), VoiceState::None);
    device.OpenOutput();  // a second call changes nothing
    EXPECT_EQ(device.activeVoices(), 2);
}

TEST_F(OpenLater, AFailedOpenWarnsOnceAndKeepsTheEarlyVoices) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    SdlMixerAudioDevice device({.openLater = true});
    const VoiceId v = device.Play(Tone("beep", 1.0f), {});
    device.Update(0.25);
    EXPECT_TRUE(log.lines().empty());  // nothing is tried before OpenOutput
    device.OpenOutput();
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Audio: no audio device available"), 1);
    EXPECT_TRUE(device.IsPlaying(v));
    EXPECT_NEAR(device.Position(v), 0.25, 1e-9);
    ASSERT_NE(device.fallback(), nullptr);
    EXPECT_EQ(device.fallback()->CountEvents(AudioEventKind::Play, "beep"), 1);
}

}  // namespace
}  // namespace tug
