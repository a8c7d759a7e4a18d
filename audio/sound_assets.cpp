/*
 * Connects asset names in content to loaded audio: it installs the engine's loaders, registers the
 * game's mixer, then resolves mixer fields by name.
 */
#include "audio/sound_assets.h"

#include <string>

#include "engine/audio/audio_assets.h"
#include "engine/core/field_codec.h"

namespace tug {

void InstallSoundAssets(const std::filesystem::path& contentRoot) {
    InstallAudioAssetLoaders(contentRoot);
    // Loaded before the resolver is set, so a throw here leaves the resolver as it was.
    AudioAssets::AddMixer(LoadAudioMixer(contentRoot / kGameMixerDocument));
    AssetResolver<AudioMixer>::Set(
        [](const std::string& name, std::string& error) -> std::shared_ptr<AudioMixer> {
            if (auto mixer = AudioAssets::FindMixer(name)) return mixer;
            error = "no mixer named '" + name + "' (the game's mixer is \"Main\", read from " +
                    kGameMixerDocument + ")";
            return nullptr;
        });
}

}  // namespace tug
