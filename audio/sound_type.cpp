/*
 * Keeps the text names of the two sound enumerations in two places, the switch or conditional that
 * turns a value into text and the table that registers names, so a new enumerator needs an entry
 * in both.
 */
#include "audio/sound_type.h"

#include "engine/core/field_codec.h"

namespace tug {

const char* SoundPlayTypeName(SoundPlayType type) {
    switch (type) {
        case SoundPlayType::REWIND:
            return "REWIND";
        case SoundPlayType::DONT_REWIND:
            return "DONT_REWIND";
        case SoundPlayType::OVERRIDE:
            return "OVERRIDE";
        case SoundPlayType::LOOP:
            return "LOOP";
        case SoundPlayType::NONE:
            return "NONE";
    }
    // Reached only by a value outside the enumeration, such as 7 cast from an int, which reads as
    // "NONE".
    return "NONE";
}

const char* SoundTypeName(SoundType type) {
    return type == SoundType::Sound ? "Sound" : "Music";
}

void RegisterSoundEnumNames() {
    // The initialiser of a function-local static runs once, so later calls register nothing again.
    static const bool registered = [] {
        EnumNames<SoundType>::Register({{"Music", SoundType::Music}, {"Sound", SoundType::Sound}});
        EnumNames<SoundPlayType>::Register({{"REWIND", SoundPlayType::REWIND},
                                            {"DONT_REWIND", SoundPlayType::DONT_REWIND},
                                            {"OVERRIDE", SoundPlayType::OVERRIDE},
                                            {"LOOP", SoundPlayType::LOOP},
                                            {"NONE", SoundPlayType::NONE}});
        return true;
    }();
    (void)registered;
}

}  // namespace tug
