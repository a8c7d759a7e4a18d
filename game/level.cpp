/*
 * Chooses catalogue entries and returns each with its 0-based index, so the same entry can be
 * fetched again.
 */
#include "game/level.h"

#include "engine/math/random.h"
#include "game/user_data.h"

namespace tug {

std::pair<Level, int> LevelSO::GetLevel(int level, bool isPickedLevel) const {
    const int count = static_cast<int>(Levels.size());
    // With 20 levels, 5 gives index 4, while a picked 21 makes at() throw.
    int index = (isPickedLevel || level <= count) ? level - 1 : Random::Range(0, count);
    return {Levels.at(static_cast<std::size_t>(index)), index};
}

std::pair<Level, int> LevelSO::GetBonusLevel() const {
    const int h = UserData::Data.HighestBonusLevel;
    const int count = static_cast<int>(BonusLevels.size());
    int index = (h == count) ? Random::Range(0, h) : h;
    return {BonusLevels.at(static_cast<std::size_t>(index)), index};
}

}  // namespace tug
