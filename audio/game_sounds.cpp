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

std::shared_ptr<AudioClip> Blip(const std::string& name, float from, float to) {
    std::vector<float> blip = Synth::Sweep(Waveform::Sine, from, to, 0.1f, kRate);
    Synth::MixInto(blip, Synth::Sweep(Waveform::Sine, from * 2.0f, to * 2.0f, 0.1f, kRate), 0,
                   0.2f);
    Synth::ApplyEnvelope(
        blip, {.attack = 0.004f, .decay = 0.04f, .sustain = 0.5f, .release = 0.05f}, kRate);
    Synth::Normalize(blip, 0.5f);
    return Synth::MakeClip(name, std::move(blip), kRate);
}

}  // namespace

std::shared_ptr<AudioClip> Click() {
    std::vector<float> click = Synth::Tone(Waveform::Sine, 2200.0f, 0.03f, kRate);
    Synth::ApplyEnvelope(
        click, {.attack = 0.001f, .decay = 0.02f, .sustain = 0.0f, .release = 0.005f}, kRate);
    std::vector<float> body = Synth::Tone(Waveform::Sine, 900.0f, 0.03f, kRate);
    Synth::ApplyDecay(body, 0.004f, kRate);
    Synth::ApplyEnvelope(
        body, {.attack = 0.001f, .decay = 0.0f, .sustain = 1.0f, .release = 0.005f}, kRate);
    Synth::MixInto(click, body, 0, 0.6f);
    Synth::Normalize(click, 0.55f);
    return Synth::MakeClip("click", std::move(click), kRate);
}

std::shared_ptr<AudioClip> FailClick() {
    auto buzz = [] {
        std::vector<float> b = Synth::Tone(Waveform::Square, 98.0f, 0.09f, kRate);
        Synth::MixInto(b, Synth::Tone(Waveform::Saw, 98.0f * 1.01f, 0.09f, kRate), 0, 0.5f);
        Synth::LowPass(b, 900.0f, kRate);
        Synth::ApplyEnvelope(
            b, {.attack = 0.004f, .decay = 0.02f, .sustain = 0.7f, .release = 0.02f}, kRate);
        return b;
    };
    std::vector<float> fail = buzz();
    fail = Synth::Concat(std::move(fail), Synth::Silence(0.05f, kRate));
    fail = Synth::Concat(std::move(fail), buzz());
    Synth::Normalize(fail, 0.7f);
    return Synth::MakeClip("fail_click", std::move(fail), kRate);
}

std::shared_ptr<AudioClip> PopupOpen() {
    return Blip("popup_open", 520.0f, 880.0f);
}

std::shared_ptr<AudioClip> PopupClose() {
    return Blip("popup_close", 880.0f, 520.0f);
}

std::shared_ptr<AudioClip> Knock() {
    // A falling thump with a little filtered noise on its front: wood on wood, not a bell.
    std::vector<float> knock = Synth::Sweep(Waveform::Sine, 240.0f, 110.0f, 0.08f, kRate);
    Synth::ApplyEnvelope(
        knock, {.attack = 0.001f, .decay = 0.05f, .sustain = 0.1f, .release = 0.02f}, kRate);
    std::vector<float> grain = Synth::Noise(0.02f, kRate, 1.0f, 11);
    Synth::LowPass(grain, 1800.0f, kRate);
    Synth::ApplyDecay(grain, 0.004f, kRate);
    Synth::MixInto(knock, grain, 0, 0.3f);
    Synth::Normalize(knock, 0.45f);
    return Synth::MakeClip("knock", std::move(knock), kRate);
}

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

const std::vector<Entry>& All() {
    static const std::vector<Entry> entries = {
        {"click.wav", &Click},          {"fail_click.wav", &FailClick},
        {"popup_open.wav", &PopupOpen}, {"popup_close.wav", &PopupClose},
        {"home_song.wav", &HomeSong},   {"game_song.wav", &GameSong},
        {"knock.wav", &Knock},
    };
    return entries;
}

}  // namespace GameSounds
}  // namespace tug
