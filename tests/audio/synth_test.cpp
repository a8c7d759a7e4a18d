/*
 * Checks generated audio by measuring it rather than comparing it with stored samples. Pitch is
 * read from zero crossings, loudness from peaks, and noise smoothness from the change between
 * neighbouring samples. The same sample vectors pass from tone and note rendering into clips, so
 * the later tests also cover channel interleaving, the shapes a clip refuses and the conversion to
 * 16-bit integers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/synth.h"

namespace tug {
namespace {

int RisingZeroCrossings(const std::vector<float>& s) {
    int n = 0;
    // Only a strictly negative sample followed by zero or more counts, so a tone that begins at
    // zero does not count its own start. That can cost one crossing, which is why the callers
    // allow a small error.
    for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0.0f && s[i] >= 0.0f) ? 1 : 0;
    return n;
}

TEST(Synth, TonesHaveTheirFrequencyLengthAndAmplitude) {
    for (auto wave : {Synth::Waveform::Sine, Synth::Waveform::Square, Synth::Waveform::Triangle,
                      Synth::Waveform::Saw}) {
        const auto tone = Synth::Tone(wave, 440.0f, 1.0f, 44100, 0.5f);
        EXPECT_EQ(tone.size(), 44100u);
        EXPECT_NEAR(RisingZeroCrossings(tone), 440, 1) << static_cast<int>(wave);
        float peak = 0.0f;
        for (float v : tone) peak = std::max(peak, std::fabs(v));
        EXPECT_NEAR(peak, 0.5f, 1e-3f);
    }
    const auto sweep = Synth::Sweep(Synth::Waveform::Sine, 100.0f, 300.0f, 1.0f, 44100);
    // Sliding evenly from 100 to 300 Hz over one second gives (100 + 300) / 2 = 200 cycles.
    EXPECT_NEAR(RisingZeroCrossings(sweep), 200, 2);  // the mean frequency
    EXPECT_FLOAT_EQ(Synth::MidiToFrequency(69.0f), 440.0f);
    EXPECT_FLOAT_EQ(Synth::MidiToFrequency(81.0f), 880.0f);
    EXPECT_NEAR(Synth::MidiToFrequency(60.0f), 261.626f, 1e-3f);
}

TEST(Synth, EnvelopeStartsFromSilenceHoldsSustainAndFadesOut) {
    std::vector<float> ones(1000, 1.0f);
    Synth::ApplyEnvelope(ones, {.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f},
                         1000);
    // At 1000 samples a second one sample is a millisecond: the attack ends at sample 100, the
    // decay at 200, and the release fills the last 200 samples from 800 on.
    EXPECT_EQ(ones[0], 0.0f);
    EXPECT_NEAR(ones[50], 0.5f, 1e-3f);   // half way up the attack
    EXPECT_NEAR(ones[100], 1.0f, 1e-3f);  // top
    EXPECT_NEAR(ones[150], 0.75f, 1e-3f);
    EXPECT_NEAR(ones[500], 0.5f, 1e-3f);  // sustain
    // Half way through the release, the sustain level of 0.5 has fallen to 0.25.
    EXPECT_NEAR(ones[900], 0.25f, 1e-2f);
    EXPECT_LT(ones[999], 0.01f);

    // A buffer shorter than attack + decay still ends in silence, without a jump.
    std::vector<float> shortOne(50, 1.0f);
    Synth::ApplyEnvelope(shortOne,
                         {.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.02f}, 1000);
    // Cutting the attack off at 50 samples would leave the level near 0.5, so the release has to
    // start early. Over its 20 samples a fall from at most 0.5 is about 0.025 a sample, well
    // inside the bound.
    for (std::size_t i = 1; i < shortOne.size(); ++i) {
        EXPECT_LT(std::fabs(shortOne[i] - shortOne[i - 1]), 0.06f) << i;
    }
    EXPECT_LT(shortOne.back(), 0.05f);
}

TEST(Synth, NoiseIsRepeatableBySeed) {
    const auto a = Synth::Noise(0.1f, 8000, 1.0f, 7);
    EXPECT_EQ(a, Synth::Noise(0.1f, 8000, 1.0f, 7));
    EXPECT_NE(a, Synth::Noise(0.1f, 8000, 1.0f, 8));
    double mean = 0.0;
    for (float v : a) {
        ASSERT_LE(std::fabs(v), 1.0f);
        mean += v;
    }
    // The 800 samples come from a fixed seed, so this loose bound cannot fail at random.
    EXPECT_NEAR(mean / a.size(), 0.0, 0.1);
    auto filtered = a;
    Synth::LowPass(filtered, 200.0f, 8000);
    // Sums the steps between neighbouring samples. High frequencies make these steps large, so the
    // 200 Hz low-pass must bring the sum below a fifth.
    auto roughness = [](const std::vector<float>& s) {
        double sum = 0.0;
        for (std::size_t i = 1; i < s.size(); ++i) sum += std::fabs(s[i] - s[i - 1]);
        return sum;
    };
    EXPECT_LT(roughness(filtered) * 5.0, roughness(a));
}

TEST(Synth, MelodyRendersNotesAtTheirBeats) {
    const Synth::Instrument piano{
        .wave = Synth::Waveform::Triangle,
        .harmonics = {0.3f},
        .envelope = {.attack = 0.01f, .decay = 0.1f, .sustain = 0.4f, .release = 0.05f},
        .amplitude = 0.5f};
    // 120 bpm: a beat is half a second.
    const std::vector<Synth::Note> notes{{60, 0, 1}, {64, 2, 1}, {67, 3, 2}};
    // Each note gives pitch, start beat and length in beats. The last one runs from beat 3 to beat
    // 5 and ends at 2.5 s, so the 8 beats asked for decide the size: 8 x 0.5 s x 8000 samples.
    const auto song = Synth::RenderNotes(notes, piano, 120.0f, 8000, 8.0f);
    EXPECT_EQ(song.size(), 4u * 8000u);  // 8 beats asked for, longer than the notes
    auto loudness = [&](float from, float to) {
        float peak = 0.0f;
        for (std::size_t i = Synth::SampleCount(from, 8000); i < Synth::SampleCount(to, 8000);
             ++i) {
            peak = std::max(peak, std::fabs(song[i]));
        }
        return peak;
    };
    EXPECT_GT(loudness(0.0f, 0.5f), 0.1f);
    EXPECT_EQ(loudness(0.5f, 1.0f), 0.0f);  // the rest between beat 1 and 2
    EXPECT_GT(loudness(1.0f, 1.5f), 0.1f);
    // Exact zero right after the last note shows that the release fades inside the note's length
    // and does not spill past it.
    EXPECT_EQ(loudness(2.5f, 4.0f), 0.0f);

    const auto clip = Synth::MakeClip("song", song, 8000);
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length(), 4.0f);
    EXPECT_LE(clip->Peak(), 1.0f);
    const auto stereo = Synth::MakeStereoClip("st", {0.5f, 0.5f}, {-0.5f}, 8000);
    // Samples are interleaved left then right, and the shorter right channel is filled up with
    // silence.
    EXPECT_EQ(stereo->GetData(), (std::vector<float>{0.5f, -0.5f, 0.5f, 0.0f}));
}

TEST(AudioClipShape, RejectsBadShapes) {
    // Three samples cannot be split into whole frames of two channels.
    EXPECT_EQ(AudioClip::Create("x", {0.0f, 0.0f, 0.0f}, 2, 8000), nullptr);
    EXPECT_EQ(AudioClip::Create("x", {}, 0, 8000), nullptr);
    EXPECT_EQ(AudioClip::Create("x", {}, 1, 0), nullptr);
    const auto a = AudioClip::Create("a", {}, 1, 8000);
    const auto b = AudioClip::Create("a", {}, 1, 8000);
    ASSERT_TRUE(a && b);
    // Two clips may share a name, so only the instance id tells them apart.
    EXPECT_NE(a->instanceId(), b->instanceId());
    EXPECT_EQ(a->length(), 0.0f);
    EXPECT_EQ(FloatToInt16(2.0f), 32767);
    EXPECT_EQ(FloatToInt16(-2.0f), -32768);
    // Going to float and back must return the same integer, or repeated conversion would drift.
    EXPECT_EQ(FloatToInt16(Int16ToFloat(-1234)), -1234);
}

}  // namespace
}  // namespace tug
