#pragma once
// Audio assets for content: mixer documents, and the clips and mixers that scene and template
// fields refer to by name.
//
// A mixer document:
//   {"name": "Main",
//    "groups": [{"name": "Music"}, {"name": "Sfx", "volume": -3},
//               {"name": "Voice", "parent": "Sfx"}],
//    "exposed": {"music": "Music", "sfx": "Sfx"}}
// Groups hang under Master unless a parent (listed before them) is named; "volume" is decibels.
//
// Once InstallAudioAssetLoaders has run, a "clip" field names a clip added with AddClip or a WAV
// file under the content root ("sounds/click.wav", read once and kept), and an
// "outputAudioMixerGroup" field names "<mixer>/<group>" of a mixer added with AddMixer
// ("Main/Music").
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"

namespace tug {

/// Builds a mixer from its document. Throws ContentError naming `file`, the place in the
/// document and the problem.
std::shared_ptr<AudioMixer> AudioMixerFromJson(const nlohmann::json& document,
                                               const std::string& file);
/// Reads and builds a mixer document file. Throws ContentError.
std::shared_ptr<AudioMixer> LoadAudioMixer(const std::filesystem::path& path);

namespace AudioAssets {
/// Makes `clip` known to content under `name`.
void AddClip(std::string name, std::shared_ptr<AudioClip> clip);
/// Makes `mixer` known to content under its name.
void AddMixer(std::shared_ptr<AudioMixer> mixer);
std::shared_ptr<AudioClip> FindClip(const std::string& name);
std::shared_ptr<AudioMixer> FindMixer(const std::string& name);
/// The group "<mixer>/<group or path below Master>", or nullptr.
std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& reference);
/// Forgets every clip and mixer.
void Clear();
}  // namespace AudioAssets

/// Sets the content loaders for clips and mixer groups (see above); WAV files are read from
/// `contentRoot`.
void InstallAudioAssetLoaders(std::filesystem::path contentRoot);

}  // namespace tug
