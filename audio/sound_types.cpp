/*
 * Gathers the sound registrations into one call; a component type added to this group needs its
 * own line.
 */
#include "audio/sound_types.h"

#include "audio/sound_type.h"
#include "engine/core/reflect.h"

namespace tug {
void RegisterSoundTypes() {
    RegisterSoundEnumNames();
    TUG_USE_TYPE(SoundManager);
    TUG_USE_TYPE(PlaySound);
    TUG_USE_TYPE(PlaySoundWhenCollide);
    TUG_USE_TYPE(MusicOnEnable);
}
}  // namespace tug
