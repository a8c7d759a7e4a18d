/*
 * Builds the level helper only when a level or bonus level was asked for, and each frame lets the
 * watcher run only once that level has started.
 */
#include "apps/tug/level_tools.h"

namespace tug {

std::unique_ptr<LevelTools> LevelTools::Make(const RunOptions& options) {
    if (!options.startLevel && !options.startBonus) return nullptr;
    // When both numbers are given, the bonus one wins.
    const bool bonus = options.startBonus.has_value();
    return std::unique_ptr<LevelTools>(
        new LevelTools(bonus ? *options.startBonus : *options.startLevel, bonus, options.watch));
}

bool LevelTools::Frame(double realSeconds, std::string& error) {
    if (!start_.Update(error)) return false;
    if (watch_ && start_.started()) watcher_.Update(realSeconds);
    return true;
}

}  // namespace tug
