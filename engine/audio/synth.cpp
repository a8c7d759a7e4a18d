/*
 * Generates sounds as mono float buffers, shapes them in place and wraps them as clips. Tone and
 * Sweep step a phase through one waveform period, and RenderNotes builds each note from such
 * tones, applies the envelope and adds it to a common buffer. Intermediate buffers may exceed [-1,
 * 1], because mixing only adds; MakeClip and MakeStereoClip clamp at the end. Lengths given in
 * seconds go through SampleCount, so equal durations at one rate give equal sample counts.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tug {
namespace Synth {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One period of `wave` at phase in [0, 1).
float Shape(Waveform wave, double phase) {
    switch (wave) {
        case Waveform::Sine:
            return static_cast<float>(std::sin(kTwoPi * phase));
        case Waveform::Square:
            return phase < 0.5 ? 1.0f : -1.0f;
        case Waveform::Triangle:
            // Rises from -1 at phase 0 to 1 at 0.5 and falls back: phase 0.25 gives 0, and so does
            // 0.75.
            return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        case Waveform::Saw:
            return static_cast<float>(2.0 * phase - 1.0);
    }
    return 0.0f;
}

}  // namespace

float MidiToFrequency(float note) {
    // Twelve notes double the frequency: 81 gives 880 Hz, 57 gives 220 Hz.
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

std::size_t SampleCount(float seconds, int rate) {
    // The negated test also turns NaN into 0 samples.
    if (!(seconds > 0.0f) || rate <= 0) return 0;
    return static_cast<std::size_t>(std::llround(static_cast<double>(seconds) * rate));
}

std::vector<float> Tone(Waveform wave, float frequency, float seconds, int rate, float amplitude) {
    // With equal ends the glide has no slope, so the frequency stays constant.
    return Sweep(wave, frequency, frequency, seconds, rate, amplitude);
}

std::vector<float> Sweep(Waveform wave, float from, float to, float seconds, int rate,
                         float amplitude) {
    const std::size_t n = SampleCount(seconds, rate);
    std::vector<float> out(n);
    // The phase is summed step by step instead of computed from the sample index, so the wave
    // stays continuous while its frequency changes.
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = amplitude * Shape(wave, phase);
        // Runs from 0 to 1, reaching the target frequency at the last sample; a single sample
        // would divide by zero, so it takes 0.
        const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        const double f = from + (to - from) * t;
        phase += f / rate;
        // Keeps the phase within the one period Shape expects: 1.03 becomes 0.03.
        phase -= std::floor(phase);
    }
    return out;
}

std::vector<float> Noise(float seconds, int rate, float amplitude, std::uint32_t seed) {
    const std::size_t n = SampleCount(seconds, rate);
    std::vector<float> out(n);
    // Xorshift never leaves a state of 0, so a zero seed is replaced by a fixed nonzero one.
    std::uint32_t state = seed != 0 ? seed : 0x9E3779B9u;
    for (std::size_t i = 0; i < n; ++i) {
        // xorshift32: small, fast and the same everywhere.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to the range -1 to 1; a state of 2147483648 gives 0.
        out[i] = amplitude * (static_cast<float>(state) / 2147483648.0f - 1.0f);
    }
    return out;
}

std::vector<float> Silence(float seconds, int rate) {
    return std::vector<float>(SampleCount(seconds, rate), 0.0f);
}

// With 100 samples, an attack of 10, a decay of 20, sustain 0.5 and a release of 40, sample 5 is
// scaled by 0.5, sample 20 by 0.75, sample 40 by 0.5 and sample 80, halfway through the release,
// by 0.25.
void ApplyEnvelope(std::vector<float>& samples, const Envelope& e, int rate) {
    const std::size_t n = samples.size();
    const std::size_t attack = SampleCount(e.attack, rate);
    const std::size_t decay = SampleCount(e.decay, rate);
    // Capped at the buffer length so that the unsigned subtraction below cannot wrap around.
    const std::size_t release = std::min(SampleCount(e.release, rate), n);
    const std::size_t releaseStart = n - release;
    const float sustain = std::clamp(e.sustain, 0.0f, 1.0f);
    float levelAtRelease = sustain;
    for (std::size_t i = 0; i < n; ++i) {
        float level;
        // A zero attack or decay never enters its branch, so neither division can be by zero.
        if (i < attack) {
            level = static_cast<float>(i) / static_cast<float>(attack);
        } else if (i < attack + decay) {
            const float t = static_cast<float>(i - attack) / static_cast<float>(decay);
            level = 1.0f + (sustain - 1.0f) * t;
        } else {
            level = sustain;
        }
        // The release falls from the level reached here, which may still lie in the attack or
        // decay.
        if (i == releaseStart) levelAtRelease = level;
        if (i >= releaseStart && release > 0) {
            const float t = static_cast<float>(i - releaseStart) / static_cast<float>(release);
            // Taking the smaller value stops an unfinished attack from rising during the release.
            level = std::min(level, levelAtRelease * (1.0f - t));
        }
        samples[i] *= level;
    }
}

void ApplyDecay(std::vector<float>& samples, float halfLife, int rate) {
    if (!(halfLife > 0.0f) || rate <= 0) return;
    // The per-sample factor: a half-life of 0.5 s at rate 1000 spans 500 samples, and the factor
    // to the power 500 is 0.5.
    const double factor = std::pow(0.5, 1.0 / (static_cast<double>(halfLife) * rate));
    double level = 1.0;
    for (float& s : samples) {
        s = static_cast<float>(s * level);
        level *= factor;
    }
}

void LowPass(std::vector<float>& samples, float cutoff, int rate) {
    if (!(cutoff > 0.0f) || rate <= 0) return;
    const double dt = 1.0 / rate;
    const double rc = 1.0 / (kTwoPi * cutoff);
    // Share of the gap to the input closed per sample, between 0 and 1; a 1000 Hz cutoff at 44100
    // Hz gives about 0.125.
    const double alpha = dt / (rc + dt);
    double y = 0.0;
    for (float& s : samples) {
        y += alpha * (s - y);
        s = static_cast<float>(y);
    }
}

void Scale(std::vector<float>& samples, float gain) {
    for (float& s : samples) s *= gain;
}

void Normalize(std::vector<float>& samples, float peak) {
    float loudest = 0.0f;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    // Silence is skipped, as its peak of 0 would be the divisor.
    if (loudest > 0.0f) Scale(samples, peak / loudest);
}

void MixInto(std::vector<float>& target, const std::vector<float>& source, std::size_t offset,
             float gain) {
    // Mixing 50 samples at offset 80 into a target of 100 grows it to 130.
    if (target.size() < offset + source.size()) target.resize(offset + source.size(), 0.0f);
    for (std::size_t i = 0; i < source.size(); ++i) target[offset + i] += gain * source[i];
}

std::vector<float> Concat(std::vector<float> first, const std::vector<float>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<float> RenderNotes(const std::vector<Note>& notes, const Instrument& instrument,
                               float beatsPerMinute, int rate, float totalBeats) {
    // The tempo is held to at least 1, which rules out division by zero; 120 gives 0.5 s per beat.
    const float secondsPerBeat = 60.0f / std::max(beatsPerMinute, 1.0f);
    std::vector<float> out = Silence(totalBeats * secondsPerBeat, rate);
    for (const Note& note : notes) {
        const float seconds = note.beats * secondsPerBeat;
        const float frequency = MidiToFrequency(note.pitch);
        std::vector<float> voice = Tone(instrument.wave, frequency, seconds, rate);
        for (std::size_t h = 0; h < instrument.harmonics.size(); ++h) {
            // Index 0 is the second multiple: a 220 Hz note gets 440 Hz, then 660 Hz. The
            // multiples rise, so the loop can stop at the first one that is too high.
            const float f = frequency * static_cast<float>(h + 2);
            if (f >= rate / 2.0f) break;  // above what the rate can carry
            MixInto(voice, Tone(instrument.wave, f, seconds, rate), 0, instrument.harmonics[h]);
        }
        // Applied after the harmonics are mixed in, so they fade together with the fundamental.
        ApplyEnvelope(voice, instrument.envelope, rate);
        MixInto(out, voice, SampleCount(note.beat * secondsPerBeat, rate),
                instrument.amplitude * note.velocity);
    }
    return out;
}

std::shared_ptr<AudioClip> MakeClip(std::string name, std::vector<float> samples, int rate) {
    for (float& s : samples) s = std::clamp(s, -1.0f, 1.0f);
    return AudioClip::Create(std::move(name), std::move(samples), 1, rate);
}

std::shared_ptr<AudioClip> MakeStereoClip(std::string name, const std::vector<float>& left,
                                          const std::vector<float>& right, int rate) {
    const std::size_t n = std::max(left.size(), right.size());
    std::vector<float> interleaved(2 * n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        // Left samples take the even places and right ones the odd; frame 3 is stored at 6 and 7.
        if (i < left.size()) interleaved[2 * i] = std::clamp(left[i], -1.0f, 1.0f);
        if (i < right.size()) interleaved[2 * i + 1] = std::clamp(right[i], -1.0f, 1.0f);
    }
    return AudioClip::Create(std::move(name), std::move(interleaved), 2, rate);
}

}  // namespace Synth
}  // namespace tug
