// The interface sounds (clicks, popups, the knock) and the list of every generated sound.
#include "audio/game_sounds.h"

#include "engine/audio/synth.h"

namespace tug {
namespace GameSounds {

namespace {

using Synth::Waveform;

// Glides from one pitch to the other in 0.1 s, so the order of `from` and `to` alone decides
// whether the blip rises or falls.
std::shared_ptr<AudioClip> Blip(const std::string& name, float from, float to) {
    std::vector<float> blip = Synth::Sweep(Waveform::Sine, from, to, 0.1f, kRate);
    // The octave above follows the same glide, so both parts stay in tune throughout.
    Synth::MixInto(blip, Synth::Sweep(Waveform::Sine, from * 2.0f, to * 2.0f, 0.1f, kRate), 0,
                   0.2f);
    Synth::ApplyEnvelope(
        blip, {.attack = 0.004f, .decay = 0.04f, .sustain = 0.5f, .release = 0.05f}, kRate);
    // Levelled last, because mixing and shaping both change the peak.
    Synth::Normalize(blip, 0.5f);
    return Synth::MakeClip(name, std::move(blip), kRate);
}

}  // namespace

std::shared_ptr<AudioClip> Click() {
    std::vector<float> click = Synth::Tone(Waveform::Sine, 2200.0f, 0.03f, kRate);
    // With sustain at 0 the high tone has died away after about 0.021 s, before the clip ends.
    Synth::ApplyEnvelope(
        click, {.attack = 0.001f, .decay = 0.02f, .sustain = 0.0f, .release = 0.005f}, kRate);
    // A lower tone under the click gives it some weight. Its fast decay keeps it from being heard
    // as a note.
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
        // The saw is tuned 1% higher, 98.98 Hz against 98, which roughens the buzz. The low-pass
        // after it softens the harsh edges of both waves together.
        Synth::MixInto(b, Synth::Tone(Waveform::Saw, 98.0f * 1.01f, 0.09f, kRate), 0, 0.5f);
        Synth::LowPass(b, 900.0f, kRate);
        Synth::ApplyEnvelope(
            b, {.attack = 0.004f, .decay = 0.02f, .sustain = 0.7f, .release = 0.02f}, kRate);
        return b;
    };
    // Two equal buzzes around a short gap: 0.09 + 0.05 + 0.09 = 0.23 s in all.
    std::vector<float> fail = buzz();
    fail = Synth::Concat(std::move(fail), Synth::Silence(0.05f, kRate));
    fail = Synth::Concat(std::move(fail), buzz());
    Synth::Normalize(fail, 0.7f);
    return Synth::MakeClip("fail_click", std::move(fail), kRate);
}

std::shared_ptr<AudioClip> PopupOpen() {
    return Blip("popup_open", 520.0f, 880.0f);
}

// Swaps the two pitches of PopupOpen; keep the pairs matched if either changes.
std::shared_ptr<AudioClip> PopupClose() {
    return Blip("popup_close", 880.0f, 520.0f);
}

std::shared_ptr<AudioClip> Knock() {
    // A falling thump with a little filtered noise on its front: wood on wood, not a bell.
    std::vector<float> knock = Synth::Sweep(Waveform::Sine, 240.0f, 110.0f, 0.08f, kRate);
    Synth::ApplyEnvelope(
        knock, {.attack = 0.001f, .decay = 0.05f, .sustain = 0.1f, .release = 0.02f}, kRate);
    // The fixed seed makes the noise, and so the written file, the same on every run.
    std::vector<float> grain = Synth::Noise(0.02f, kRate, 1.0f, 11);
    Synth::LowPass(grain, 1800.0f, kRate);
    Synth::ApplyDecay(grain, 0.004f, kRate);
    Synth::MixInto(knock, grain, 0, 0.3f);
    Synth::Normalize(knock, 0.45f);
    return Synth::MakeClip("knock", std::move(knock), kRate);
}

// The list is built on the first call and shared afterwards. It holds functions rather than clips,
// so no sound is made until a caller runs an entry's `make`.
const std::vector<Entry>& All() {
    static const std::vector<Entry> entries = {
        {"click.wav", &Click},
        {"fail_click.wav", &FailClick},
        {"popup_open.wav", &PopupOpen},
        {"popup_close.wav", &PopupClose},
        {"home_song.wav", &HomeSong},
        {"game_song.wav", &GameSong},
        {"game_song_2.wav", &GameSong2},
        {"game_song_3.wav", &GameSong3},
        {"knock.wav", &Knock},
        {"complete.wav", &Complete},
        {"fail.wav", &Fail},
        {"munch.wav", &Munch},
        {"water.wav", &Water},
        {"zip.wav", &Zip},
        {"pop.wav", &Pop},
        {"break.wav", &Break},
        {"swing.wav", &Swing},
    };
    return entries;
}

}  // namespace GameSounds
}  // namespace tug
