#pragma once
// The game's sound assets for content: the mixer and the clips that scene and template fields
// name.
//
//   InstallSoundAssets(world.contentRoot());   // once, before the first scene is loaded
//
// After it, in content:
//   "mixer": "Main"                        the mixer read from audio/Main.mixer.json
//   "sfxGroup": "Main/Sfx"                 a group of it
//   "clickSound": "audio/click.wav"        a clip file under the content root (made by soundgen)
#include <filesystem>

namespace tug {

/// The game's mixer document, relative to the content root.
inline constexpr const char* kGameMixerDocument = "audio/Main.mixer.json";

/// Sets the engine's clip and mixer-group loaders for `contentRoot`, reads the game's mixer
/// document and makes it known by its name, and lets "mixer" fields name a known mixer. Throws
/// ContentError (file, place, problem) when the game's mixer document is missing or bad.
void InstallSoundAssets(const std::filesystem::path& contentRoot);

}  // namespace tug
