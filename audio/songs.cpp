// The game's songs: short loops of whole bars, folded so that they loop without a click.
#include "audio/game_sounds.h"
#include "engine/audio/synth.h"

namespace tug {
namespace GameSounds {

namespace {

using Synth::Envelope;
using Synth::Instrument;
using Synth::Note;
using Synth::Waveform;

std::size_t Samples(float seconds) {
    return Synth::SampleCount(seconds, kRate);
}

/// Makes `samples` exactly `length` long; what rings past the end is added onto the start, so
/// the clip loops without a gap or a jump.
void FoldIntoLoop(std::vector<float>& samples, std::size_t length) {
    if (samples.size() < length) samples.resize(length, 0.0f);
    for (std::size_t i = length; i < samples.size(); ++i) samples[i % length] += samples[i];
    samples.resize(length);
}

/// Renders the parts of a song over `beats` beats and folds them into one loop.
std::shared_ptr<AudioClip> Song(const std::string& name, float bpm, float beats,
                                const std::vector<std::pair<std::vector<Note>, Instrument>>& parts,
                                const std::vector<float>& extra = {}) {
    const std::size_t length = Samples(beats * 60.0f / bpm);
    std::vector<float> mix(length, 0.0f);
    for (const auto& [notes, instrument] : parts) {
        Synth::MixInto(mix, Synth::RenderNotes(notes, instrument, bpm, kRate, beats), 0);
    }
    Synth::MixInto(mix, extra, 0);
    FoldIntoLoop(mix, length);
    Synth::Normalize(mix, 0.8f);
    return Synth::MakeClip(name, std::move(mix), kRate);
}

/// A soft drum kit for the home song: a low thump on the beat and a faint tick between beats.
std::vector<float> HomeDrums(float bpm, int beats) {
    const float beat = 60.0f / bpm;
    std::vector<float> kick = Synth::Sweep(Waveform::Sine, 130.0f, 45.0f, 0.14f, kRate);
    Synth::ApplyEnvelope(kick, {.attack = 0.002f, .decay = 0.1f, .sustain = 0.2f, .release = 0.03f},
                         kRate);
    // Noise minus its low-passed self keeps the bright part: a tick rather than a hiss.
    std::vector<float> noise = Synth::Noise(0.05f, kRate, 1.0f, 7);
    std::vector<float> low = noise;
    Synth::LowPass(low, 3000.0f, kRate);
    std::vector<float> tick = noise;
    for (std::size_t i = 0; i < tick.size(); ++i) tick[i] -= low[i];
    Synth::ApplyDecay(tick, 0.008f, kRate);
    Synth::ApplyEnvelope(tick, {.attack = 0.001f, .decay = 0.0f, .sustain = 1.0f, .release = 0.01f},
                         kRate);

    std::vector<float> drums(Samples(beats * beat), 0.0f);
    for (int b = 0; b < beats; ++b) {
        if (b % 2 == 0) Synth::MixInto(drums, kick, Samples(b * beat), 0.35f);
        Synth::MixInto(drums, tick, Samples((b + 0.5f) * beat), 0.12f);
    }
    return drums;
}

}  // namespace

std::shared_ptr<AudioClip> HomeSong() {
    const float bpm = 120.0f;
    const int beats = 8;
    // C | F G, the tune on eighths ending on D so that it falls back to the opening E.
    const std::vector<Note> tune = {
        {76, 0.0f, 0.5f}, {79, 0.5f, 0.5f}, {84, 1.0f, 0.5f}, {79, 1.5f, 0.5f},
        {81, 2.0f, 0.5f}, {79, 2.5f, 0.5f}, {76, 3.0f, 1.0f},  //
        {81, 4.0f, 0.5f}, {79, 4.5f, 0.5f}, {77, 5.0f, 0.5f}, {81, 5.5f, 0.5f},
        {79, 6.0f, 0.5f}, {77, 6.5f, 0.5f}, {74, 7.0f, 1.0f},
    };
    const std::vector<Note> bass = {
        {48, 0, 1}, {55, 1, 1}, {48, 2, 1}, {55, 3, 1},
        {41, 4, 1}, {48, 5, 1}, {43, 6, 1}, {50, 7, 1},
    };
    const Instrument lead{
        .wave = Waveform::Triangle,
        .harmonics = {0.2f, 0.08f},
        .envelope = {.attack = 0.005f, .decay = 0.08f, .sustain = 0.55f, .release = 0.06f},
        .amplitude = 0.3f};
    const Instrument low{
        .wave = Waveform::Sine,
        .harmonics = {0.5f, 0.2f},
        .envelope = {.attack = 0.005f, .decay = 0.1f, .sustain = 0.6f, .release = 0.05f},
        .amplitude = 0.35f};
    return Song("home_song", bpm, static_cast<float>(beats), {{tune, lead}, {bass, low}},
                HomeDrums(bpm, beats));
}

std::shared_ptr<AudioClip> GameSong() {
    const float bpm = 90.0f;
    const float beats = 6.0f;
    // Am | F G in three, a slow tune over a rocking arpeggio, resolving to A on the loop.
    const std::vector<Note> tune = {
        {69, 0, 1}, {72, 1, 1}, {76, 2, 1}, {74, 3, 1}, {72, 4, 1}, {71, 5, 1},
    };
    const std::vector<Note> bass = {
        {45, 0.0f, 2.0f},
        {52, 2.0f, 1.0f},
        {41, 3.0f, 1.5f},
        {43, 4.5f, 1.5f},
    };
    std::vector<Note> arpeggio;
    const float arpPitches[] = {57, 60, 64, 69, 64, 60, 53, 57, 60, 55, 59, 62};
    for (int i = 0; i < 12; ++i) arpeggio.push_back({arpPitches[i], i * 0.5f, 0.5f, 0.7f});
    const Instrument lead{
        .wave = Waveform::Sine,
        .harmonics = {0.3f, 0.1f},
        .envelope = {.attack = 0.03f, .decay = 0.2f, .sustain = 0.6f, .release = 0.25f},
        .amplitude = 0.28f};
    const Instrument low{
        .wave = Waveform::Sine,
        .harmonics = {0.3f},
        .envelope = {.attack = 0.02f, .decay = 0.2f, .sustain = 0.7f, .release = 0.2f},
        .amplitude = 0.35f};
    const Instrument pluck{
        .wave = Waveform::Triangle,
        .harmonics = {},
        .envelope = {.attack = 0.01f, .decay = 0.15f, .sustain = 0.3f, .release = 0.1f},
        .amplitude = 0.12f};
    return Song("game_song", bpm, beats, {{tune, lead}, {bass, low}, {arpeggio, pluck}});
}

std::shared_ptr<AudioClip> GameSong2() {
    const float bpm = 110.0f;
    const int beats = 8;
    // G | Em | C | D, a pentatonic tune that ends on D and falls back to the opening B.
    const std::vector<Note> tune = {
        {71, 0.0f, 0.5f}, {74, 0.5f, 0.5f}, {79, 1.0f, 1.0f}, {76, 2.0f, 0.5f},
        {74, 2.5f, 0.5f}, {71, 3.0f, 1.0f}, {72, 4.0f, 0.5f}, {76, 4.5f, 0.5f},
        {74, 5.0f, 1.0f}, {69, 6.0f, 0.5f}, {71, 6.5f, 0.5f}, {74, 7.0f, 1.0f},
    };
    const std::vector<Note> bass = {
        {43, 0, 1}, {47, 1, 1}, {40, 2, 1}, {47, 3, 1},
        {48, 4, 1}, {43, 5, 1}, {50, 6, 1}, {45, 7, 1},
    };
    const Instrument lead{
        .wave = Waveform::Triangle,
        .harmonics = {0.15f},
        .envelope = {.attack = 0.006f, .decay = 0.12f, .sustain = 0.45f, .release = 0.08f},
        .amplitude = 0.28f};
    const Instrument low{
        .wave = Waveform::Sine,
        .harmonics = {0.4f, 0.15f},
        .envelope = {.attack = 0.006f, .decay = 0.15f, .sustain = 0.5f, .release = 0.06f},
        .amplitude = 0.35f};
    std::vector<float> drums = HomeDrums(bpm, beats);
    Synth::Scale(drums, 0.7f);
    return Song("game_song_2", bpm, static_cast<float>(beats), {{tune, lead}, {bass, low}}, drums);
}

std::shared_ptr<AudioClip> GameSong3() {
    const float bpm = 84.0f;
    const float beats = 6.0f;
    // F | Bb C in three: slow pads under a simple tune that rests on C and loops back to F.
    const std::vector<Note> tune = {
        {72, 0.0f, 1.5f}, {69, 1.5f, 0.5f}, {65, 2.0f, 1.0f},
        {70, 3.0f, 1.0f}, {74, 4.0f, 0.5f}, {72, 4.5f, 1.5f},
    };
    std::vector<Note> pads;
    for (float pitch : {53.0f, 57.0f, 60.0f}) pads.push_back({pitch, 0.0f, 3.0f, 0.6f});
    for (float pitch : {58.0f, 62.0f, 65.0f}) pads.push_back({pitch, 3.0f, 1.5f, 0.6f});
    for (float pitch : {55.0f, 60.0f, 64.0f}) pads.push_back({pitch, 4.5f, 1.5f, 0.6f});
    const std::vector<Note> bass = {{41, 0.0f, 3.0f}, {46, 3.0f, 1.5f}, {48, 4.5f, 1.5f}};
    const Instrument lead{
        .wave = Waveform::Sine,
        .harmonics = {0.25f, 0.1f},
        .envelope = {.attack = 0.02f, .decay = 0.25f, .sustain = 0.6f, .release = 0.3f},
        .amplitude = 0.3f};
    const Instrument pad{
        .wave = Waveform::Triangle,
        .harmonics = {0.1f},
        .envelope = {.attack = 0.25f, .decay = 0.3f, .sustain = 0.7f, .release = 0.4f},
        .amplitude = 0.1f};
    const Instrument low{
        .wave = Waveform::Sine,
        .harmonics = {0.3f},
        .envelope = {.attack = 0.03f, .decay = 0.3f, .sustain = 0.7f, .release = 0.3f},
        .amplitude = 0.32f};
    return Song("game_song_3", bpm, beats, {{tune, lead}, {pads, pad}, {bass, low}});
}

}  // namespace GameSounds
}  // namespace tug
