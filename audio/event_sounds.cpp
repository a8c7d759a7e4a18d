// The sounds of level events: one clip per event, each short and with a shape of its own, so
// that a player can tell them apart with eyes closed.
#include "audio/game_sounds.h"
#include "engine/audio/synth.h"

namespace tug {
namespace GameSounds {

namespace {

using Synth::Waveform;

std::size_t Samples(float seconds) {
    return Synth::SampleCount(seconds, kRate);
}

/// A bell-like note: a triangle with a faint octave, quick attack and a long fall.
std::vector<float> Chime(float midi, float seconds) {
    const float f = Synth::MidiToFrequency(midi);
    std::vector<float> note = Synth::Tone(Waveform::Triangle, f, seconds, kRate);
    Synth::MixInto(note, Synth::Tone(Waveform::Sine, f * 2.0f, seconds, kRate), 0, 0.3f);
    Synth::ApplyDecay(note, seconds * 0.35f, kRate);
    Synth::ApplyEnvelope(note, {.attack = 0.004f, .decay = 0.0f, .sustain = 1.0f, .release = 0.04f},
                         kRate);
    return note;
}

/// Noise kept above `cutoff` (noise minus its low-passed self).
std::vector<float> BrightNoise(float seconds, float cutoff, std::uint32_t seed) {
    std::vector<float> noise = Synth::Noise(seconds, kRate, 1.0f, seed);
    std::vector<float> low = noise;
    Synth::LowPass(low, cutoff, kRate);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] -= low[i];
    return noise;
}

std::shared_ptr<AudioClip> Finish(const char* name, std::vector<float> samples, float peak) {
    Synth::Normalize(samples, peak);
    return Synth::MakeClip(name, std::move(samples), kRate);
}

}  // namespace

std::shared_ptr<AudioClip> Complete() {
    // C E G C rising on sixteenths, then the top C and E held together.
    std::vector<float> out(Samples(1.1f), 0.0f);
    const float steps[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) Synth::MixInto(out, Chime(steps[i], 0.4f), Samples(i * 0.08f));
    Synth::MixInto(out, Chime(84, 0.8f), Samples(0.32f), 0.8f);
    Synth::MixInto(out, Chime(88, 0.8f), Samples(0.32f), 0.6f);
    return Finish("complete", std::move(out), 0.7f);
}

std::shared_ptr<AudioClip> Fail() {
    // Two muted saw notes, each bending down a little: "oh-oh".
    auto note = [](float from, float to, float seconds) {
        std::vector<float> n = Synth::Sweep(Waveform::Saw, from, to, seconds, kRate);
        Synth::LowPass(n, 700.0f, kRate);
        Synth::ApplyEnvelope(
            n, {.attack = 0.01f, .decay = 0.08f, .sustain = 0.7f, .release = 0.08f}, kRate);
        return n;
    };
    std::vector<float> out = note(330.0f, 311.0f, 0.2f);
    out = Synth::Concat(std::move(out), Synth::Silence(0.04f, kRate));
    out = Synth::Concat(std::move(out), note(262.0f, 233.0f, 0.35f));
    return Finish("fail", std::move(out), 0.6f);
}

std::shared_ptr<AudioClip> Munch() {
    // Three bites: a crunch of mid noise over a low jaw thump, the last one softer.
    std::vector<float> out(Samples(0.5f), 0.0f);
    const float gains[] = {1.0f, 0.85f, 0.6f};
    for (int i = 0; i < 3; ++i) {
        std::vector<float> crunch = Synth::Noise(0.09f, kRate, 1.0f, 21 + i);
        Synth::LowPass(crunch, 2400.0f, kRate);
        Synth::ApplyDecay(crunch, 0.02f, kRate);
        std::vector<float> jaw = Synth::Sweep(Waveform::Sine, 180.0f, 90.0f, 0.06f, kRate);
        Synth::ApplyDecay(jaw, 0.02f, kRate);
        Synth::MixInto(crunch, jaw, 0, 0.8f);
        Synth::MixInto(out, crunch, Samples(i * 0.15f), gains[i]);
    }
    return Finish("munch", std::move(out), 0.55f);
}

std::shared_ptr<AudioClip> Water() {
    // Bloops: short rising sines at spread pitches, over a faint low rush.
    std::vector<float> out = Synth::Noise(0.9f, kRate, 0.15f, 31);
    Synth::LowPass(out, 600.0f, kRate);
    Synth::ApplyEnvelope(out, {.attack = 0.1f, .decay = 0.0f, .sustain = 1.0f, .release = 0.3f},
                         kRate);
    const float pitches[] = {420, 610, 500, 720, 460, 660, 540};
    for (int i = 0; i < 7; ++i) {
        const float f = pitches[i];
        std::vector<float> bloop = Synth::Sweep(Waveform::Sine, f, f * 1.8f, 0.06f, kRate);
        Synth::ApplyEnvelope(
            bloop, {.attack = 0.005f, .decay = 0.03f, .sustain = 0.4f, .release = 0.02f}, kRate);
        Synth::MixInto(out, bloop, Samples(0.04f + i * 0.11f), 0.6f);
    }
    return Finish("water", std::move(out), 0.5f);
}

std::shared_ptr<AudioClip> Zip() {
    // Teeth that click ever closer together, each a little higher, for about 0.6 s.
    std::vector<float> out(Samples(0.65f), 0.0f);
    float at = 0.0f;
    float gap = 0.035f;
    for (int i = 0; at < 0.6f; ++i) {
        std::vector<float> tooth = BrightNoise(0.012f, 1500.0f + 60.0f * i, 41 + i);
        Synth::ApplyDecay(tooth, 0.003f, kRate);
        Synth::MixInto(out, tooth, Samples(at));
        at += gap;
        gap = gap * 0.93f + 0.002f;
    }
    std::vector<float> whine = Synth::Sweep(Waveform::Triangle, 500.0f, 1400.0f, 0.6f, kRate);
    Synth::ApplyEnvelope(whine, {.attack = 0.05f, .decay = 0.0f, .sustain = 1.0f, .release = 0.1f},
                         kRate);
    Synth::MixInto(out, whine, 0, 0.08f);
    return Finish("zip", std::move(out), 0.5f);
}

std::shared_ptr<AudioClip> Pop() {
    // A quick downward sine flick with a click on its front, like a cork.
    std::vector<float> out = Synth::Sweep(Waveform::Sine, 1100.0f, 260.0f, 0.07f, kRate);
    Synth::ApplyEnvelope(out, {.attack = 0.001f, .decay = 0.04f, .sustain = 0.3f, .release = 0.02f},
                         kRate);
    std::vector<float> click = BrightNoise(0.01f, 3000.0f, 51);
    Synth::ApplyDecay(click, 0.002f, kRate);
    Synth::MixInto(out, click, 0, 0.5f);
    return Finish("pop", std::move(out), 0.55f);
}

std::shared_ptr<AudioClip> Break() {
    // A bright crack, then a low, dull thud and a few splinters.
    std::vector<float> out = BrightNoise(0.35f, 2000.0f, 61);
    Synth::ApplyDecay(out, 0.025f, kRate);
    std::vector<float> thud = Synth::Sweep(Waveform::Sine, 160.0f, 60.0f, 0.2f, kRate);
    Synth::ApplyDecay(thud, 0.06f, kRate);
    Synth::MixInto(out, thud, Samples(0.01f), 0.9f);
    for (int i = 0; i < 3; ++i) {
        std::vector<float> splinter = BrightNoise(0.02f, 2500.0f, 62 + i);
        Synth::ApplyDecay(splinter, 0.005f, kRate);
        Synth::MixInto(out, splinter, Samples(0.08f + i * 0.06f), 0.35f);
    }
    return Finish("break", std::move(out), 0.65f);
}

std::shared_ptr<AudioClip> Swing() {
    // Air: low-passed noise whose brightness follows a swell up and down.
    std::vector<float> out(Samples(0.45f), 0.0f);
    const std::vector<float> dark = [] {
        std::vector<float> n = Synth::Noise(0.45f, kRate, 1.0f, 71);
        Synth::LowPass(n, 500.0f, kRate);
        return n;
    }();
    const std::vector<float> bright = [] {
        std::vector<float> n = Synth::Noise(0.45f, kRate, 1.0f, 71);
        Synth::LowPass(n, 1600.0f, kRate);
        return n;
    }();
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A swell that peaks a little before the middle, as a swing passes its lowest point.
        const float x = static_cast<float>(i) / static_cast<float>(n);
        const float swell = x < 0.4f ? x / 0.4f : (1.0f - x) / 0.6f;
        out[i] = swell * ((1.0f - swell) * dark[i] + swell * bright[i]);
    }
    return Finish("swing", std::move(out), 0.45f);
}

}  // namespace GameSounds
}  // namespace tug
