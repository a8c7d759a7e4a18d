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

// ---- level events (event_sounds.cpp) ----
/// A level won: a bright rising arpeggio that lands on a held chord.
std::shared_ptr<AudioClip> Complete();
/// Something slipped back undone: two falling, muted notes.
std::shared_ptr<AudioClip> Fail();
/// An animal chewing: three crunchy bites.
std::shared_ptr<AudioClip> Munch();
/// Water running into something: a run of rising bloops.
std::shared_ptr<AudioClip> Water();
/// A zip pulled shut: a rattle of teeth that speeds up and rises.
std::shared_ptr<AudioClip> Zip();
/// A light pop: a piece that springs into place or into view.
std::shared_ptr<AudioClip> Pop();
/// A joint or rope snapping: a sharp crack over a low thud.
std::shared_ptr<AudioClip> Break();
/// A swinging weight: a soft whoosh that swells and fades.
std::shared_ptr<AudioClip> Swing();

// ---- music (songs.cpp) ----
/// A cheerful home-screen song in C major, 120 beats a minute, two bars.
std::shared_ptr<AudioClip> HomeSong();
/// A calmer gameplay song in A minor, 90 beats a minute, two bars of three.
std::shared_ptr<AudioClip> GameSong();
/// A light gameplay song in G major, 110 beats a minute, two bars, over a walking bass.
std::shared_ptr<AudioClip> GameSong2();
/// A dreamy gameplay song in F major, 84 beats a minute, two bars of three, on soft pads.
std::shared_ptr<AudioClip> GameSong3();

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
