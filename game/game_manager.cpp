#include "game/game_manager.h"

#include <string>
#include <tuple>

#include <spdlog/fmt/fmt.h>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/template.h"
#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "game/game_ui_manager.h"
#include "game/level_manager.h"
#include "game/user_data.h"
#include "mechanics/fitting/background_filler.h"
#include "mechanics/fitting/level_scale.h"
#include "mechanics/fitting/screen_refit.h"
#include "services/analytics/analytics_manager.h"

namespace tug {

TUG_COMPONENT(GameManager, Component)

void GameManager::Reflect(TypeBuilder<GameManager>& t) {
    t.field("RootTransform", &GameManager::RootTransform)
        .field("isBonusLevel", &GameManager::isBonusLevel)
        .method("InitializeLevel", &GameManager::InitializeLevel)
        .method("ResetLevel", &GameManager::ResetLevel)
        .method("ReplayLevel", &GameManager::ReplayLevel)
        .method("OnCompleteLevel", &GameManager::OnCompleteLevel);
}

void GameManager::OnEnable() {
    // Enabling the object again in the middle of a level keeps that level; after a win, or a start
    // that failed, it tries to start one.
    if (Status == GameStatus::New) InitializeLevel(false);
}

// InitializeLevel and ReplayLevel call this before they use the level manager, which they then
// dereference without a test of their own.
bool GameManager::HasCatalogue() {
    const LevelManager* levels = LevelManager::Get();
    if (levels != nullptr && levels->Data && !levels->Data->Levels.empty()) return true;
    Log::Error("GameManager: the level manager has no catalogue; no level is started");
    return false;
}

void GameManager::InitializeLevel(bool isPickedLevel) {
    if (!HasCatalogue()) return;
    LevelManager* levels = LevelManager::Get();
    AnalyticsManager* analytics = AnalyticsManager::instance.get();
    // The progress loads before the catalogue does; a stored bonus count past its list is
    // mended here, before anything indexes the list with it.
    UserData::FitToCatalogue(levels->HighestBonusLevel());

    const bool bonus = levelCount == kLevelsBeforeBonus &&
                       UserData::Data.HighestBonusLevel < levels->HighestBonusLevel() &&
                       !isPickedLevel;
    if (!bonus) {
        isBonusLevel = false;
        GameUIManager::Get()->OnLevelStart();
        std::tie(CurrentLevel, currentLevelIndex) = levels->GetLevel(LevelSelected, isPickedLevel);
        if (analytics) analytics->LogStartedLevel(std::to_string(LevelSelected));
    } else {
        isBonusLevel = true;
        levelCount = 0;
        GameUIManager::Get()->OnLevelBonusStart();
        std::tie(CurrentLevel, currentLevelIndex) = levels->GetBonusLevel();
        if (analytics) {
            analytics->LogShowBonusLevel(
                fmt::format("{0}.{1}", LevelSelected, UserData::Data.HighestBonusLevel + 1));
        }
    }
    if (!SpawnCurrentLevel()) return;
    Status = GameStatus::Continue;
}

void GameManager::StartBonusLevel(int index) {
    if (!HasCatalogue()) return;
    isBonusLevel = true;
    levelCount = 0;
    GameUIManager::Get()->OnLevelBonusStart();
    CurrentLevel = LevelManager::Get()->GetBonusLevel(index);
    currentLevelIndex = index;
    if (!SpawnCurrentLevel()) return;
    Status = GameStatus::Continue;
}

void GameManager::ResetLevel(bool isPickedLevel) {
    if (GameObject* old = levelObject.get()) Destroy(old);
    // Set before the new start, so that a failed one does not leave Status at Continue with the
    // old level gone.
    Status = GameStatus::New;
    InitializeLevel(isPickedLevel);
}

// Repeats the current entry by its index, where ResetLevel chooses afresh. No analytics start is
// logged and levelCount stays as it is.
void GameManager::ReplayLevel(bool start) {
    if (!HasCatalogue()) return;
    if (GameObject* old = levelObject.get()) Destroy(old);
    LevelManager* levels = LevelManager::Get();
    CurrentLevel = isBonusLevel ? levels->GetBonusLevel(currentLevelIndex)
                                : levels->GetLevel(currentLevelIndex);
    if (!SpawnCurrentLevel()) return;
    Transform* root = levelObject->transform();
    // The first two children are alternatives: start true shows child 0 and hides child 1, false
    // does the reverse. A template with fewer children is accepted.
    if (root->childCount() > 0) root->GetChild(0)->gameObject()->SetActive(start);
    if (root->childCount() > 1) root->GetChild(1)->gameObject()->SetActive(!start);
    if (start) GameUIManager::Get()->OnLevelStart();
    Status = GameStatus::Continue;
}

void GameManager::OnCompleteLevel() {
    // The one observable mark of a won level: once per level in progress (a second call for the
    // same level, with none in progress any more, records nothing new). A bonus level is named
    // by its place in the bonus list.
    if (Status == GameStatus::Continue) {
        Trace::Emit("level_won", {{"level", isBonusLevel ? currentLevelIndex + 1 : LevelSelected},
                                  {"bonus", isBonusLevel}});
    }
    LevelManager* levels = LevelManager::Get();
    AnalyticsManager* analytics = AnalyticsManager::instance.get();
    if (LevelSelected == levels->HighestLevel() && analytics) analytics->LogCountEndLevel();
    if (isBonusLevel) {
        UserData::OnCompleteBonusLevel();
    } else {
        if (analytics) analytics->LogCompletedLevel(std::to_string(LevelSelected));
        levelCount = SaturatingIncrement(levelCount);
        UserData::OnCompleteLevel();
    }
    Status = GameStatus::New;
}

bool GameManager::SpawnCurrentLevel() {
    if (!CurrentLevel.LevelPrefab) {
        Log::Error("GameManager: the catalogue entry has no level template; no level is started");
        return false;
    }
    // A won level waits behind the completion screen until the next level replaces it; when the
    // screen is left and shown again instead, it must not stay under the new one.
    if (GameObject* leftOver = levelObject.get(); leftOver && !leftOver->destroyPending()) {
        Destroy(leftOver);
    }
    // A window resized since the last level: this level is fitted to the screen as it is now.
    RefitScreen();
    GameObject* instance = Instantiate(*CurrentLevel.LevelPrefab, RootTransform.get());
    levelObject = instance;
    ApplyLevelScale(*instance, BackgroundFiller::BalanceRatio);
    return true;
}

}  // namespace tug
