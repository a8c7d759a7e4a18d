#include "apps/tug/level_start.h"

#include "app/screen_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/game_ui_manager.h"
#include "game/level_manager.h"
#include "monetisation/app_open_ad_manager.h"
#include "monetisation/remote_config_control.h"

namespace tug {

void LevelStart::Begin() {
    // The loading screen's manager starts the progress bar and the way to the home screen from
    // its first frame; deactivated now, it never does.
    if (Scene* loading = SceneManager::GetSceneByName("Loading")) {
        if (GameObject* root = loading->FindRoot("[Root]")) root->SetActive(false);
    }
    scenes_ = ScreenManager::Get()->Initializing();
    // The start-up app-open ad is the loading screen's; a return from the background may show one.
    if (AppOpenAdManager::instance != nullptr) AppOpenAdManager::instance->isStart = false;
    begun_ = true;
}

bool LevelStart::Update(std::string& error) {
    if (!begun_ || started_ || !scenes_.IsCompleted()) return true;
    if (scenes_.IsFaulted()) {
        error = "the screen scenes did not load; no level is started";
        return false;
    }
    // The catalogue sits under the gameplay screen, which is still hidden.
    const LevelManager* levels = nullptr;
    if (Scene* gameplay = SceneManager::GetSceneByName("Gameplay")) {
        if (GameObject* root = gameplay->FindRoot("[Root]"))
            levels = root->GetComponentInChildren<LevelManager>(true);
    }
    const int count = levels == nullptr ? 0
                      : bonus_          ? levels->HighestBonusLevel()
                                        : levels->HighestLevel();
    if (number_ > count) {
        const char* list = bonus_ ? "bonus level" : "level";
        error = std::string("there is no ") + list + " " + std::to_string(number_) +
                ": the catalogue has " + std::to_string(count) + " " + list +
                (count == 1 ? "" : "s");
        return false;
    }
    started_ = true;
    // The rating prompt that a level start may bring would cover the level and store its answer:
    // it stays away from this first start only (the remote switch that hides it, held meanwhile).
    RemoteConfigControl* config = RemoteConfigControl::instance;
    const bool rateOff = config != nullptr && config->show_rate_off_country;
    if (config != nullptr) config->show_rate_off_country = true;
    if (bonus_) {
        // With a level in progress the gameplay screen starts none of its own when it shows.
        GameManager::Status = GameStatus::Continue;
        ScreenManager::LoadScene("Gameplay");
        GameManager::Get()->StartBonusLevel(number_ - 1);
        // Straight to the level's start screen: the offer and its rewarded video are skipped.
        GameUIManager::Get()->EnableScreenBonusLevel(false);
    } else {
        GameManager::SelectLevel(number_);
        ScreenManager::LoadScene("Gameplay");
    }
    if (config != nullptr) config->show_rate_off_country = rateOff;
    Log::Info("Started in " + LoadedLevelText());
    return true;
}

std::string LoadedLevelText() {
    GameManager* manager = FindObjectOfType<GameManager>();
    GameObject* level = manager != nullptr ? manager->LevelObject() : nullptr;
    if (level == nullptr) return "no level";
    std::string text = manager->isBonusLevel
                           ? "bonus level " + std::to_string(manager->CurrentLevelIndex() + 1)
                           : "level " + std::to_string(GameManager::LevelSelected);
    text += ", " + level->name();
    if (const auto& prefab = manager->CurrentLevel.LevelPrefab) {
        const std::string source = prefab->sourceName();
        const std::string root = World::ContentRoot().string() + "/";
        text += " from " + (source.rfind(root, 0) == 0 ? source.substr(root.size()) : source);
    }
    return text;
}

}  // namespace tug
