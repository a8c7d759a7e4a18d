#pragma once
// GameSounds: the game's sounds, made in code from the engine's synthesis. The soundgen tool
// writes them to content/audio/ as WAV files; the same functions make them in memory for tests.
//
// Everything is mono at 22050 Hz and the same on every run. The songs are whole bars long and
// loop without a click: notes that ring past the end are folded back onto the start.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace tug {
namespace GameSounds {

/// Sample rate of every generated sound.
inline constexpr int kRate = 22050;

/// A soft, short click for buttons.
std::shared_ptr<AudioClip> Click();
/// A refused click: a low double buzz.
std::shared_ptr<AudioClip> FailClick();
/// A short rising blip and its falling twin, for popups.
std::shared_ptr<AudioClip> PopupOpen();
std::shared_ptr<AudioClip> PopupClose();
/// A short dull knock for level objects that hit something.
std::shared_ptr<AudioClip> Knock();
/// A cheerful home-screen song in C major, 120 beats a minute, two bars.
std::shared_ptr<AudioClip> HomeSong();
/// A calmer gameplay song in A minor, 90 beats a minute, two bars of three.
std::shared_ptr<AudioClip> GameSong();

struct Entry {
    /// File name under content/audio/ ("click.wav"); the clip has the same name without
    /// ".wav".
    std::string file;
    std::shared_ptr<AudioClip> (*make)();
};
/// Every sound the tool writes, in a fixed order.
const std::vector<Entry>& All();

}  // namespace GameSounds
}  // namespace tug
