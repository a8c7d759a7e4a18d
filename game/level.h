#pragma once
// The level catalogue: normal levels in play order and bonus levels in offer order.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tug {

class Template;

/// One catalogue entry.
struct Level {
    std::shared_ptr<const Template> LevelPrefab;  ///< instantiated when the level is played
    std::string LevelName;                        ///< title in the in-game header; may be empty
    std::string LevelIcon;                        ///< picture of the level in the level list
};

/// The catalogue asset.
class LevelSO {
  public:
    std::vector<Level> Levels;
    std::vector<Level> BonusLevels;

    /// The entry for a 1-based level number: taken literally when picked from the list or within
    /// the list; past the end, a random entry drawn anew on every call.
    std::pair<Level, int> GetLevel(int level, bool isPickedLevel) const;
    const Level& GetLevel(int index) const { return Levels.at(static_cast<std::size_t>(index)); }
    /// The first bonus level not yet completed; once all are completed, a random one.
    std::pair<Level, int> GetBonusLevel() const;
    const Level& GetBonusLevel(int index) const {
        return BonusLevels.at(static_cast<std::size_t>(index));
    }
};

}  // namespace tug
