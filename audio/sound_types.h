#pragma once

namespace tug {
/// Links in the sound component types (SoundManager, PlaySound, PlaySoundWhenCollide,
/// MusicOnEnable) and the names of the sound enumerations, so content can use them by name.
void RegisterSoundTypes();
}  // namespace tug
