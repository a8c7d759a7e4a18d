#pragma once
// Reading and writing RIFF/WAVE files.
//
// Written by hand rather than through SDL_LoadWAV: the errors here name the chunk and the byte
// offset of the problem, and the same code writes files (the asset tool and the round-trip tests
// need a writer, which SDL does not have).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace tug {

struct WavLoadResult {
    /// The clip, or nullptr when the file could not be read.
    std::shared_ptr<AudioClip> clip;
    /// One line naming the file, the problem and where it is ("click.wav: ... at byte 36").
    std::string error;
    explicit operator bool() const { return clip != nullptr; }
};

/// Reads a WAVE file: integer PCM of 8, 16, 24 or 32 bits or IEEE float of 32 or 64 bits, 1 to 8
/// channels. 16-bit files give Int16 clips, every other format a Float32 clip. The clip is named
/// after the file name without its extension. Logs nothing; the caller reports `error`.
WavLoadResult LoadWav(const std::string& path);
/// The same from bytes in memory; `where` names the source in the error text.
WavLoadResult LoadWavFromMemory(std::span<const std::uint8_t> bytes, std::string name,
                                std::string_view where);

enum class WavEncoding {
    SameAsClip,  ///< 16-bit PCM for Int16 clips, 32-bit float for Float32 clips (lossless)
    Pcm16,       ///< 16-bit PCM (floats are rounded and clipped)
    Float32,     ///< 32-bit IEEE float
};

/// The complete file image of `clip`.
std::vector<std::uint8_t> EncodeWav(const AudioClip& clip,
                                    WavEncoding encoding = WavEncoding::SameAsClip);
/// Writes `clip` to `path`, replacing the file whole (written beside it, then renamed).
/// Returns false and fills `error` when it cannot.
bool SaveWav(const AudioClip& clip, const std::string& path,
             WavEncoding encoding = WavEncoding::SameAsClip, std::string* error = nullptr);

}  // namespace tug
