/*
 * Compares the two level numbers once, in Start, so a later change of the selection neither hides
 * the object nor brings it back.
 */
#include "mechanics/behaviours/disable_in_level.h"

#include "engine/core/game_object.h"
#include "game/game_manager.h"

namespace tug {

TUG_COMPONENT(DisableInLevel, Component)

void DisableInLevel::Reflect(TypeBuilder<DisableInLevel>& t) {
    t.field("DisableLevel", &DisableInLevel::DisableLevel);
}

void DisableInLevel::Start() {
    if (DisableLevel == GameManager::LevelSelected) gameObject()->SetActive(false);
}

}  // namespace tug
