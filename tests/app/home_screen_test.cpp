// The home screen's play button: the delayed banner request it cancels, and the level it starts
// (the stored highest level on the first press only, so a level picked from the list is the one
// resumed later).
#include <gtest/gtest.h>

#include "app/home_ui_manager.h"
#include "app/screen_manager.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/user_data.h"
#include "monetisation/google_mobile_ads_manager.h"
#include "tests/app/screen_fixture.h"

namespace tug {
namespace {

class HomeScreenTest : public ScreenTest {
  protected:
    void SetUp() override {
        UserData::ResetState();
        GameManager::ResetState();
        banners = GameObject::Create("Banners")->AddComponent<GoogleMobileAdsManager>();
        world.RegisterScene("Home", [](Scene&) {
            GameObject* root = GameObject::Create("[Root]");
            root->SetActive(false);
            root->AddComponent<HomeUIManager>();
        });
        AddScreenScene("Gameplay", false);
        auto* manager = GameObject::Create("Screens")->AddComponent<ScreenManager>();
        manager->Scenes = {"Home", "Gameplay"};
        manager->Initializing();
        world.Step(0.5);
        ScreenManager::LoadScene("Home");
        home = Root("Home")->GetComponent<HomeUIManager>();
    }
    void TearDown() override {
        GoogleMobileAdsManager::instance = nullptr;
        UserData::ResetState();
        GameManager::ResetState();
    }
    int BannerLoads() const {
        int n = 0;
        for (const LogLine& line : log.lines())
            n += line.text.find("LOAD COLLAP") != std::string::npos;
        return n;
    }

    LogCapture log;
    GoogleMobileAdsManager* banners = nullptr;
    HomeUIManager* home = nullptr;
};

TEST_F(HomeScreenTest, TheBannerIsRequestedFiveSecondsAfterTheFirstHomeScreen) {
    ASSERT_NE(home, nullptr);
    world.Step(4.9);
    EXPECT_EQ(BannerLoads(), 0);
    world.Step(0.2);
    EXPECT_EQ(BannerLoads(), 1);
}

TEST_F(HomeScreenTest, PlayWithinFiveSecondsCancelsTheBannerRequestForGood) {
    world.Step(3.0);
    home->OnPlayClick();
    EXPECT_FALSE(home->bannerRequestPending());
    world.Step(1.0);
    ScreenManager::TranslateToScreen("Home");  // back home: only the global state changes
    world.Step(10.0);
    EXPECT_EQ(BannerLoads(), 0);
}

TEST_F(HomeScreenTest, TheFirstPressStartsTheStoredLevelLaterPressesKeepThePickedOne) {
    UserData::Data.HighestLevel = 7;
    home->OnPlayClick();
    EXPECT_EQ(GameManager::LevelSelected, 7);
    world.Step(1.0);
    EXPECT_TRUE(Root("Gameplay")->activeSelf());

    GameManager::SelectLevel(3);  // picked from the level list
    ScreenManager::TranslateToScreen("Home");
    world.Step(1.0);
    home->OnPlayClick();
    EXPECT_EQ(GameManager::LevelSelected, 3) << "the level in progress, not the stored 7";
}

}  // namespace
}  // namespace tug
