#include "game/game_ui_manager.h"

#include <spdlog/fmt/fmt.h>

#include "app/global.h"
#include "audio/sound_manager.h"
#include "engine/core/reflect.h"
#include "game/game_manager.h"
#include "game/user_data.h"
#include "popups/framework/popup_manager.h"

namespace tug {

TUG_COMPONENT(GameUIManager, Component)

void GameUIManager::Reflect(TypeBuilder<GameUIManager>& t) {
    t.field("MaskBlock", &GameUIManager::MaskBlock)
        .field("ButtonComplete", &GameUIManager::ButtonComplete)
        .field("ButtonHelp", &GameUIManager::ButtonHelp)
        .field("ButtonContinueLevel", &GameUIManager::ButtonContinueLevel)
        .field("Header", &GameUIManager::Header)
        .field("HeaderIngame", &GameUIManager::HeaderIngame)
        .field("HeaderCompleteLevel", &GameUIManager::HeaderCompleteLevel)
        .field("ImageComplete", &GameUIManager::ImageComplete)
        .field("ScreenBonusLevel", &GameUIManager::ScreenBonusLevel)
        .field("Textlevel", &GameUIManager::Textlevel)
        .field("rateManager", &GameUIManager::rateManager)
        .field("CompleteSound", &GameUIManager::CompleteSound)
        .method("OnLevelStart", &GameUIManager::OnLevelStart)
        .method("OnLevelBonusStart", &GameUIManager::OnLevelBonusStart)
        .method("OnCompleteLevel", &GameUIManager::OnCompleteLevel)
        .method("SetLevelName", &GameUIManager::SetLevelName)
        .method("EnableBlockMask", &GameUIManager::EnableBlockMask)
        .method("EnableCompleteImage", &GameUIManager::EnableCompleteImage)
        .method("EnableButtonComplete", &GameUIManager::EnableButtonComplete)
        .method("EnableHeaderPanel", &GameUIManager::EnableHeaderPanel)
        .method("EnableHeaderIngame", &GameUIManager::EnableHeaderIngame)
        .method("EnableScreenBonusLevel", &GameUIManager::EnableScreenBonusLevel)
        .method("EnableButtonContinue", &GameUIManager::EnableButtonContinue);
}

void GameUIManager::OnEnable() {
    PopupSystem::PopupManager::Get()->UpdateCanvasCamera();
    Global::SetScreen(SCREEN::GAME);
    Global::SetPhase(GAMEPHASE::PLAYING);
}

void GameUIManager::OnLevelStart() {
    SetTitle(fmt::format("Level {0}", GameManager::LevelSelected));
    SetActive(HeaderCompleteLevel, false);
    SetActive(ButtonHelp, GameManager::LevelSelected > 1);  // level 1 has no hint
    EnableBlockMask(false);
    SetActive(ButtonComplete, false);
    SetActive(HeaderIngame, false);
    SetActive(Header, true);
    EnableCompleteImage(false);
    SetActive(ScreenBonusLevel, false);
    // The rating panel decides by its own counter whether this is the moment.
    if (UserData::Data.HighestLevel > 1) {
        if (Vesk::Rate::RateManager* rate = rateManager.get()) rate->ShowPopup(false);
    }
}

void GameUIManager::OnLevelBonusStart() {
    SetTitle("");
    SetActive(HeaderCompleteLevel, false);
    EnableBlockMask(false);
    SetActive(ButtonComplete, false);
    SetActive(ScreenBonusLevel, true);
    SetActive(Header, false);
    SetActive(HeaderIngame, false);
    // The medium-rectangle ad at the bottom joins with the ad manager.
}

void GameUIManager::OnCompleteLevel() {
    EnableBlockMask(false);
    SetActive(Header, false);
    SetActive(HeaderIngame, false);
    SetActive(ButtonComplete, true);
    SetActive(ButtonContinueLevel, false);
    SetActive(HeaderCompleteLevel, true);
    SetTitle("");
    // The medium-rectangle ad and the fireworks join with the ad and effect managers.
}

void GameUIManager::SetLevelName() {
    SetTitle(GameManager::Get()->CurrentLevel.LevelName);
}

void GameUIManager::EnableBlockMask(bool value) {
    if (CanvasGroup* mask = MaskBlock.get()) mask->blocksRaycasts = value;
    SetActive(ImageComplete, value);
}

void GameUIManager::EnableCompleteImage(bool value) {
    if (value && CompleteSound) SoundManager::Get()->PlaySfxNoRewind(CompleteSound);
    SetActive(ImageComplete, value);
}

std::string GameUIManager::Title() const {
    const Text* label = Textlevel.get();
    return label != nullptr ? label->text() : std::string();
}

void GameUIManager::SetTitle(std::string text) {
    if (Text* label = Textlevel.get()) label->setText(std::move(text));
}

}  // namespace tug
