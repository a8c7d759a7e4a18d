/*
 * Checks two audio outputs behind similar calls: a simulated one whose voices move only when
 * Update is given seconds, and the SDL mixer one. The simulated tests drive frames by hand and
 * read back voice positions and the recorded event list, so their timings are exact. The SDL tests
 * choose the driver through an environment variable, which has to be set before the device is
 * constructed because the constructor opens the output. When that opening fails, the SDL device
 * hands its calls to a simulated device, and the last test follows a voice through it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/null_audio_device.h"
#include "engine/audio/sdl_mixer_audio_device.h"
#include "engine/audio/synth.h"
#include "engine/log/log.h"
#include "engine/time/time.h"

namespace tug {
namespace {

// The name matters beyond labelling, since ActiveVoicesOf and CountEvents look voices up by it.
std::shared_ptr<AudioClip> Beep(const char* name, float seconds) {
    return Synth::MakeClip(name, Synth::Tone(Synth::Waveform::Sine, 660.0f, seconds, 8000), 8000);
}

class NullDevice : public ::testing::Test {
  protected:
    NullDevice() { Time::Bind(&time); }
    // Unbinds before the members are destroyed, so Time is not left pointing at a dead TimeState.
    ~NullDevice() override { Time::Bind(nullptr); }
    // One frame of `seconds`.
    void Frame(double seconds) {
        // The count moves before Update, so a voice that ends during the update is recorded with
        // the new frame's number.
        ++time.frameCount;
        device.Update(seconds);
    }
    TimeState time;
    NullAudioDevice device;
    std::shared_ptr<AudioClip> beep = Beep("beep", 0.5f);
};

// Voice a starts on frame 3 and b on frame 4. With 0.2 s frames and a 0.5 s clip, each ends in its
// third update at 0.6 s, which gives End events on frames 6 and 7.
TEST_F(NullDevice, VoicesOverlapAndEndOnTheirOwnFrame) {
    time.frameCount = 3;
    const VoiceId a = device.Play(beep, {});
    Frame(0.2);
    const VoiceId b = device.Play(beep, {.gain = 0.5f});
    EXPECT_NE(a, b);
    EXPECT_EQ(device.ActiveVoicesOf("beep"), 2);
    EXPECT_NEAR(device.Position(a), 0.2, 1e-9);
    EXPECT_EQ(device.Position(b), 0.0);
    Frame(0.2);
    Frame(0.2);  // a reaches 0.6, past its end
    EXPECT_EQ(device.State(a), VoiceState::None);
    EXPECT_TRUE(device.IsPlaying(b));
    Frame(0.2);
    EXPECT_FALSE(device.IsPlaying(b));
    ASSERT_EQ(device.events().size(), 4u);
    EXPECT_EQ(device.events()[0].frame, 3);
    EXPECT_EQ(device.events()[1].frame, 4);
    EXPECT_EQ(device.events()[1].gain, 0.5f);
    EXPECT_EQ(device.events()[2].kind, AudioEventKind::End);
    EXPECT_EQ(device.events()[2].frame, 6);
    EXPECT_EQ(device.events()[3].frame, 7);
    EXPECT_EQ(device.CountEvents(AudioEventKind::End, "beep"), 2);
}

TEST_F(NullDevice, ALongRunKeepsOnlyItsLatestEvents) {
    const VoiceId v = device.Play(beep, {.loop = true});
    const int total = static_cast<int>(5 * kKeptAudioEvents) + 3;
    for (int i = 1; i < total; ++i) {
        ++time.frameCount;
        // The gain alternates because setting an unchanged gain records nothing, and this test
        // needs one event on each frame.
        device.SetGain(v, i % 2 == 0 ? 0.5f : 1.0f);
    }
    const std::size_t kept = device.events().size();
    EXPECT_GE(kept, kKeptAudioEvents);
    // The range leaves room for old events to be dropped in batches instead of one at a time.
    EXPECT_LT(kept, 2 * kKeptAudioEvents);
    // The newest is last, in order, and the voice itself is untouched.
    EXPECT_EQ(device.events().back().frame, time.frameCount);
    // With one event per frame, the frames kept are consecutive: if 10 were kept and the newest
    // was frame 50, the oldest would be 41.
    EXPECT_EQ(device.events().front().frame, time.frameCount - static_cast<std::int64_t>(kept) + 1);
    EXPECT_TRUE(device.IsPlaying(v));
}

TEST_F(NullDevice, LoopsPausesAndStops) {
    // Starting at 0.4 and running 0.3 gives 0.7, which wraps past the 0.5 s end to 0.2.
    const VoiceId v = device.Play(beep, {.loop = true, .startTime = 0.4});
    Frame(0.3);
    EXPECT_NEAR(device.Position(v), 0.2, 1e-9);  // wrapped round
    device.SetPaused(v, true);
    Frame(1.0);
    EXPECT_EQ(device.State(v), VoiceState::Paused);
    EXPECT_NEAR(device.Position(v), 0.2, 1e-9);
    device.SetPaused(v, false);
    device.SetAllPaused(true);
    Frame(1.0);
    EXPECT_NEAR(device.Position(v), 0.2, 1e-9);  // application pause holds every voice
    device.SetAllPaused(false);
    device.SetLoop(v, false);  // the current pass runs out
    // From 0.2 the voice reaches 0.4 and still plays; the next 0.2 takes it past 0.5, and without
    // the loop it ends.
    Frame(0.2);
    EXPECT_TRUE(device.IsPlaying(v));
    Frame(0.2);
    EXPECT_FALSE(device.IsPlaying(v));

    const VoiceId w = device.Play(beep, {.loop = true});
    device.SetGain(w, 0.25f);
    device.SetGain(w, 0.25f);  // unchanged: not recorded again
    device.Stop(w);
    // Stopping a voice that is already gone adds no second Stop event.
    device.Stop(w);
    EXPECT_EQ(device.State(w), VoiceState::None);
    EXPECT_EQ(device.CountEvents(AudioEventKind::Gain), 1);
    EXPECT_EQ(device.CountEvents(AudioEventKind::Stop), 1);
    EXPECT_EQ(device.CountEvents(AudioEventKind::PauseAll), 1);
    // Zero is the identity that means no voice was started.
    EXPECT_EQ(device.Play(nullptr, {}), 0u);
}

TEST_F(NullDevice, PitchSpeedsUpTheClip) {
    const VoiceId v = device.Play(beep, {.pitch = 2.0f});
    Frame(0.2);
    EXPECT_NEAR(device.Position(v), 0.4, 1e-9);
    // At double speed 0.06 s adds 0.12, so the position passes from 0.4 to 0.52 and the clip is
    // over.
    Frame(0.06);
    EXPECT_FALSE(device.IsPlaying(v));
}

// The real output through SDL's dummy driver, which consumes sound at real speed without any
// sound card.
class SdlDevice : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(SdlDevice, PlaysStopsAndOverlapsOnTheDummyDriver) {
    // Starting with one channel makes the overlapping plays below depend on the device adding
    // more.
    SdlMixerAudioDevice device({.voices = 1});
    ASSERT_TRUE(device.isOpen());
    EXPECT_STREQ(device.backendName(), "sdl_mixer");
    auto clip = Beep("long", 5.0f);
    const VoiceId a = device.Play(clip, {.loop = true});
    const VoiceId b = device.Play(clip, {.gain = 0.5f, .startTime = 1.0});  // grows the channels
    const VoiceId c = device.Play(Beep("other", 5.0f), {.pitch = 1.5f});
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(device.activeVoices(), 3);
    EXPECT_TRUE(device.IsPlaying(a));
    device.SetPaused(b, true);
    EXPECT_EQ(device.State(b), VoiceState::Paused);
    device.Stop(a);
    EXPECT_EQ(device.State(a), VoiceState::None);
    device.Update(0.1);
    // Only the stopped voice has left the count; a paused one still counts as active.
    EXPECT_EQ(device.activeVoices(), 2);
    EXPECT_NEAR(device.Position(b), 1.0, 0.01);  // paused: held at its start offset
    device.StopAll();
    EXPECT_EQ(device.activeVoices(), 0);
}

TEST_F(SdlDevice, FallsBackToTheNullDeviceWithOneWarning) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The capture has to exist before the device, whose constructor logs the warning.
    LogCapture log;
    SdlMixerAudioDevice device;
    EXPECT_FALSE(device.isOpen());
    ASSERT_NE(device.fallback(), nullptr);
    EXPECT_STREQ(device.backendName(), "null");
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Audio: no audio device available"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    const VoiceId v = device.Play(Beep("beep", 0.1f), {});
    EXPECT_TRUE(device.IsPlaying(v));
    // The fallback runs on the seconds passed to Update, not on real time, so 0.2 ends the 0.1 s
    // clip at once.
    device.Update(0.2);
    EXPECT_FALSE(device.IsPlaying(v));
    EXPECT_EQ(device.fallback()->CountEvents(AudioEventKind::Play, "beep"), 1);
}

}  // namespace
}  // namespace tug
