#pragma once
// LevelManager: holds the level catalogue and answers which entry to play.
#include <memory>
#include <utility>

#include "app/mono_singleton.h"
#include "game/level.h"

namespace tug {

class LevelManager : public MonoSingleton<LevelManager> {
  public:
    std::shared_ptr<LevelSO> Data;  ///< the catalogue; set in the scene

    /// The number of normal levels.
    int HighestLevel() const { return Data ? static_cast<int>(Data->Levels.size()) : 0; }
    /// The number of bonus levels.
    int HighestBonusLevel() const { return Data ? static_cast<int>(Data->BonusLevels.size()) : 0; }
    std::pair<Level, int> GetLevel(int level, bool isPickedLevel) const {
        return Data->GetLevel(level, isPickedLevel);
    }
    const Level& GetLevel(int index) const { return Data->GetLevel(index); }
    std::pair<Level, int> GetBonusLevel() const { return Data->GetBonusLevel(); }
    const Level& GetBonusLevel(int index) const { return Data->GetBonusLevel(index); }

    static void Reflect(TypeBuilder<LevelManager>& t);
};

}  // namespace tug
