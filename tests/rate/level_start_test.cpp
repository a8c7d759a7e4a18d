// The in-game interface asks the rating panel at every normal level start once level 1 has been
// passed; with level_show_rate 3 the panel opens at the third such start, and never again.
#include "game/game_manager.h"
#include "game/game_ui_manager.h"
#include "game/user_data.h"
#include "tests/rate/rate_fixture.h"

namespace tug::Vesk::Rate {
namespace {

using LevelStartTest = RateFixture;

TEST_F(LevelStartTest, ThePanelOpensAtTheThirdStartAfterLevelOneAndNeverAgain) {
    config->level_show_rate = 3;
    RateManager* panel = MakePanel();
    auto* ui = GameObject::CreateUI("Interface")->AddComponent<GameUIManager>();
    ui->rateManager = panel;
    world.StepFrames(1);

    UserData::Data.HighestLevel = 1;
    for (int i = 0; i < 4; ++i) ui->OnLevelStart();  // level 1 not passed yet: not asked
    EXPECT_FALSE(PlayerPrefs::HasKey(RateManager::kDoneRateKey));

    UserData::Data.HighestLevel = 2;
    std::vector<bool> shown;
    for (int start = 1; start <= 5; ++start) {
        GameManager::LevelSelected = start + 1;
        ui->OnLevelStart();
        world.Step(0.5);
        shown.push_back(panel->IsShown());
        if (panel->IsShown()) {
            panel->HidePopup();
            world.Step(0.5);
        }
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(PlayerPrefs::GetInt(RateManager::kDoneRateKey), 6);
    UserData::Data = User{};
    GameManager::ResetState();
}

}  // namespace
}  // namespace tug::Vesk::Rate
