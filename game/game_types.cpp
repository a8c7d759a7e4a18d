/*
 * Pulls the level and game-flow component types in through a single call to RegisterGameTypes.
 */
#include "game/game_types.h"

#include "engine/core/reflect.h"

namespace tug {
void RegisterGameTypes() {
    TUG_USE_TYPE(UserData);
    TUG_USE_TYPE(SettingData);
    TUG_USE_TYPE(LevelManager);
    TUG_USE_TYPE(GameManager);
    TUG_USE_TYPE(GameUIManager);
    TUG_USE_TYPE(Play);
}
}  // namespace tug
