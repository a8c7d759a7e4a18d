/*
 * Checks the decibel conversions and the volume tree of an audio mixer. The fixture builds a Music
 * group and an Sfx group with Voice nested under it, and exposes the first two under lower-case
 * parameter names. Tests set volumes through those parameters or directly on a group, then read
 * the outcome as EffectiveGain, the product of a group's own gain and those of its ancestors up to
 * the master. The rest covers refused names, lookup by path and a group that outlives its mixer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio_mixer.h"
#include "engine/log/log.h"

namespace tug {
namespace {

TEST(Decibels, ToGainAndBack) {
    struct Case {
        float db;
        float gain;
    };
    // Gain is 10^(dB/20), so -6.0206 dB gives 0.5. At -80 dB the formula alone would give 0.0001,
    // which is about the tolerance used below; exact silence is pinned by the equality checks on
    // EffectiveGain in the fixture tests.
    const Case cases[] = {
        {0.0f, 1.0f},     {-6.0206f, 0.5f}, {-20.0f, 0.1f},  {20.0f, 10.0f}, {1.0f, 1.12202f},
        {2.0f, 1.25893f}, {-80.0f, 0.0f},   {-120.0f, 0.0f}, {40.0f, 10.0f},  // clamped to +20 dB
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DecibelsToGain(c.db), c.gain, 1e-4f) << c.db << " dB";
    }
    EXPECT_EQ(DecibelsToGain(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // These values stay between the two clamps, where nothing is lost. 40 dB would become gain 10
    // and come back as 20.
    for (float db : {-60.0f, -12.0f, 0.0f, 1.0f, 2.0f, 12.0f}) {
        EXPECT_NEAR(GainToDecibels(DecibelsToGain(db)), db, 1e-3f);
    }
    // Zero and negative gains have no logarithm, so both must land on the minimum.
    EXPECT_EQ(GainToDecibels(0.0f), kAudioMinDecibels);
    EXPECT_EQ(GainToDecibels(-1.0f), kAudioMinDecibels);
}

class MixerTest : public ::testing::Test {
  protected:
    MixerTest() {
        music = mixer.AddGroup("Music");
        sfx = mixer.AddGroup("Sfx");
        voice = mixer.AddGroup("Voice", sfx);
        mixer.ExposeParameter("music", music);
        mixer.ExposeParameter("sfx", sfx);
    }
    AudioMixer mixer{"Main"};
    std::shared_ptr<AudioMixerGroup> music, sfx, voice;
};

TEST_F(MixerTest, ExposedParametersSetAndReadGroupVolumes) {
    EXPECT_EQ(mixer.exposedParameters(), (std::vector<std::string>{"music", "sfx"}));
    ASSERT_TRUE(mixer.SetFloat("music", -80.0f));
    float db = 0.0f;
    ASSERT_TRUE(mixer.GetFloat("music", db));
    EXPECT_EQ(db, -80.0f);
    EXPECT_EQ(music->EffectiveGain(), 0.0f);
    EXPECT_EQ(sfx->EffectiveGain(), 1.0f);  // the other group is untouched

    ASSERT_TRUE(mixer.SetFloat("music", 1.0f));
    ASSERT_TRUE(mixer.GetFloat("music", db));
    EXPECT_EQ(db, 1.0f);
    EXPECT_NEAR(music->EffectiveGain(), 1.12202f, 1e-4f);

    EXPECT_TRUE(mixer.SetFloat("sfx", 50.0f));  // clamped
    ASSERT_TRUE(mixer.GetFloat("sfx", db));
    EXPECT_EQ(db, kAudioMaxDecibels);
    EXPECT_TRUE(mixer.ClearFloat("sfx"));
    ASSERT_TRUE(mixer.GetFloat("sfx", db));
    EXPECT_EQ(db, 0.0f);
}

TEST_F(MixerTest, ChildGroupsHearTheirParents) {
    mixer.master()->setVolumeDecibels(-6.0206f);
    voice->setVolumeDecibels(-6.0206f);
    // Two halvings, 0.5 at the master and 0.5 at Voice, with Sfx at 0 dB contributing a factor of
    // 1.
    EXPECT_NEAR(voice->EffectiveGain(), 0.25f, 1e-4f);
    mixer.SetFloat("sfx", -80.0f);
    EXPECT_EQ(voice->EffectiveGain(), 0.0f);  // muting a parent mutes its children
    EXPECT_NEAR(music->EffectiveGain(), 0.5f, 1e-4f);
}

TEST_F(MixerTest, UnknownOrBadParametersAreRefusedAndNamed) {
    LogCapture log;
    float db = 5.0f;
    EXPECT_FALSE(mixer.SetFloat("Music", -80.0f));  // names are case-sensitive
    EXPECT_FALSE(mixer.SetFloat("Music", -80.0f));
    EXPECT_FALSE(mixer.GetFloat("Music", db));
    // A refused read must leave the caller's variable as it was.
    EXPECT_EQ(db, 5.0f);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "'Music'"), 1);  // once per name
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "exposed: music, sfx"), 1);

    EXPECT_FALSE(mixer.SetFloat("music", std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(mixer.GetFloat("music", db));
    EXPECT_EQ(db, 0.0f);

    EXPECT_FALSE(mixer.ExposeParameter("music", sfx));  // taken
    AudioMixer other;
    EXPECT_FALSE(mixer.ExposeParameter("other", other.master()));
    EXPECT_EQ(mixer.AddGroup("Music"), nullptr);  // duplicate name
    EXPECT_EQ(mixer.AddGroup("X", other.master()), nullptr);
}

TEST_F(MixerTest, FindsGroupsByNameOrPath) {
    EXPECT_EQ(mixer.FindGroup("Voice"), voice);
    EXPECT_EQ(mixer.FindGroup("Master/Sfx/Voice"), voice);
    EXPECT_EQ(mixer.FindGroup("Master/Music"), music);
    // Voice sits under Sfx, so a path has to name every level between, although the bare name is
    // enough.
    EXPECT_EQ(mixer.FindGroup("Master/Voice"), nullptr);
    EXPECT_EQ(mixer.FindGroup("Nope"), nullptr);
}

TEST(Mixer, GroupOutlivingItsMixerKeepsItsOwnVolume) {
    std::shared_ptr<AudioMixerGroup> kept;
    {
        AudioMixer mixer;
        mixer.master()->setVolumeDecibels(-80.0f);
        kept = mixer.AddGroup("Music");
        kept->setVolumeDecibels(-6.0206f);
    }
    // The shared pointer keeps the group alive, but its links to mixer and parent are gone, so the
    // muted master no longer counts: the gain is 0.5, not 0.
    EXPECT_EQ(kept->audioMixer(), nullptr);
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_NEAR(kept->EffectiveGain(), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace tug
