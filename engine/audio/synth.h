#pragma once
// Synth: building clips in code from tones, envelopes and noise.
//
// Everything works on mono float buffers at a given sample rate; MakeClip turns the result into
// a clip. Noise is seeded, so a generated sound is the same on every run and machine.
//
//   auto click = Synth::Tone(Synth::Waveform::Sine, 1800.0f, 0.04f, 44100);
//   Synth::ApplyEnvelope(click, {.attack = 0.002f, .decay = 0.03f, .sustain = 0.0f}, 44100);
//   auto clip = Synth::MakeClip("click", std::move(click), 44100);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace tug {
namespace Synth {

enum class Waveform { Sine, Square, Triangle, Saw };

/// Attack, decay and release in seconds; sustain as a level in [0, 1]. The release is the tail
/// of the buffer; everything between the decay and the release holds the sustain level.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
};

/// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
float MidiToFrequency(float note);
/// Number of samples in `seconds` at `rate` (rounded, at least 0).
std::size_t SampleCount(float seconds, int rate);

/// A tone of constant frequency (Hz), `seconds` long, peak `amplitude`.
std::vector<float> Tone(Waveform wave, float frequency, float seconds, int rate,
                        float amplitude = 1.0f);
/// A tone whose frequency glides linearly from `from` to `to` Hz.
std::vector<float> Sweep(Waveform wave, float from, float to, float seconds, int rate,
                         float amplitude = 1.0f);
/// White noise in [-amplitude, amplitude], the same for the same seed.
std::vector<float> Noise(float seconds, int rate, float amplitude = 1.0f, std::uint32_t seed = 1);
/// Silence.
std::vector<float> Silence(float seconds, int rate);

/// Shapes `samples` with the envelope (attack from 0, decay to sustain, release to 0).
void ApplyEnvelope(std::vector<float>& samples, const Envelope& envelope, int rate);
/// Multiplies by an exponential fade that halves every `halfLife` seconds.
void ApplyDecay(std::vector<float>& samples, float halfLife, int rate);
/// One-pole low-pass filter at `cutoff` Hz (softens noise and square waves).
void LowPass(std::vector<float>& samples, float cutoff, int rate);
/// Multiplies every sample by `gain`.
void Scale(std::vector<float>& samples, float gain);
/// Scales so the loudest sample is `peak` (nothing for silence).
void Normalize(std::vector<float>& samples, float peak = 0.9f);
/// Adds `source` times `gain` into `target` starting at sample `offset`, growing `target`.
void MixInto(std::vector<float>& target, const std::vector<float>& source, std::size_t offset,
             float gain = 1.0f);
/// `first` followed by `second`.
std::vector<float> Concat(std::vector<float> first, const std::vector<float>& second);

/// One note of a melody: MIDI note number, start and length in beats, loudness in [0, 1].
struct Note {
    float pitch = 60.0f;
    float beat = 0.0f;
    float beats = 1.0f;
    float velocity = 0.8f;
};

/// How notes sound: a waveform, optional extra harmonics (each an amplitude of the n-th
/// multiple, from the 2nd), an envelope and a loudness.
struct Instrument {
    Waveform wave = Waveform::Sine;
    std::vector<float> harmonics;
    Envelope envelope;
    float amplitude = 0.3f;
};

/// Renders `notes` played by `instrument` at `beatsPerMinute`. The buffer lasts until the last
/// note ends, or `totalBeats` when that is longer (so loops keep their length).
std::vector<float> RenderNotes(const std::vector<Note>& notes, const Instrument& instrument,
                               float beatsPerMinute, int rate, float totalBeats = 0.0f);

/// A mono clip of `samples` (clipped to [-1, 1]).
std::shared_ptr<AudioClip> MakeClip(std::string name, std::vector<float> samples, int rate);
/// A stereo clip from two equally long channels (the shorter is padded with silence).
std::shared_ptr<AudioClip> MakeStereoClip(std::string name, const std::vector<float>& left,
                                          const std::vector<float>& right, int rate);

}  // namespace Synth
}  // namespace tug
