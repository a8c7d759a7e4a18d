#pragma once
// The shared sound enumerations: which of the two mixer switches a call is about, and how a
// sound trigger asks for its effect to be played.
#include <string>

namespace tug {

/// Music or effects. The numeric value doubles as the volume in decibels that SoundManager::Set
/// gives the switch when it is on (1 dB for music, 2 dB for effects).
enum class SoundType { Music = 1, Sound = 2 };

/// How an effect is played; each value maps to one SoundManager operation.
enum class SoundPlayType {
    REWIND = 0,       ///< PlaySfxRewind: restart from the beginning
    DONT_REWIND = 1,  ///< PlaySfxNoRewind: start only if not already playing
    OVERRIDE = 2,     ///< PlaySfxOverride: play another overlapping copy
    LOOP = 3,         ///< PlaySfxLoop: loop until stopped by its requester
    NONE = 4,         ///< no sound
};

/// "REWIND", "DONT_REWIND", ... as written in content and in the trace.
const char* SoundPlayTypeName(SoundPlayType type);
/// "Music" or "Sound".
const char* SoundTypeName(SoundType type);

/// Makes both enumerations readable by name in content (safe to call more than once).
void RegisterSoundEnumNames();

}  // namespace tug
