/*
 * Blocks touches at once and leaves closing the level to the white screen's callback.
 */
#include "mechanics/behaviours/win_sequence.h"

#include "game/game_manager.h"
#include "game/game_ui_manager.h"
#include "game/play.h"
#include "mechanics/drag/line_drawer.h"
#include "popups/framework/popup_manager.h"

namespace tug::behaviours_detail {

void RunWinSequence() {
    GameUIManager* ui = GameUIManager::Get();
    ui->EnableBlockMask(true);
    ui->EnableCompleteImage(true);
    // The callback captures nothing and fetches each manager when it runs, so it still completes
    // if the component that started it is gone.
    PopupSystem::PopupManager::Get()->WhiteScreenTranslate(kWinWhiteDuration, kWinWhiteDelay, [] {
        LineDrawer::Get()->EnableLine(false);
        Play::Get()->OnCompleteLevel();
        GameManager::Get()->OnCompleteLevel();
        GameUIManager::Get()->OnCompleteLevel();
    });
}

}  // namespace tug::behaviours_detail
