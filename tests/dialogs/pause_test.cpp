// The pause popup: the interstitial opportunity before resuming or going home, and the home
// button's order under the white-screen transition.
#include "app/screen_manager.h"
#include "engine/log/log.h"
#include "engine/ui/image.h"
#include "popups/dialogs/popup_pause.h"
#include "tests/dialogs/dialog_fixture.h"

namespace tug::PopupSystem {
namespace {

using PauseTest = DialogFixture;

TEST_F(PauseTest, ResumeWithoutAnInterstitialHidesAtOnce) {
    // Interstitials are off without "done_ads"; with it there is still no ad ready before the
    // SDK has started. Either way the popup starts hiding in the same call.
    for (bool done : {false, true}) {
        if (done) ads->SetDone();
        PopupPause* popup = PopupPause::Get();
        popup->Open();
        world.Step(1.0);
        ASSERT_TRUE(popup->IsShowed());
        const Ref<PopupPause> ref = popup;
        const int clicks = Clicks();

        popup->Close();
        EXPECT_FALSE(ref->IsShowed()) << "done_ads " << done;
        EXPECT_EQ(AdsManager::forceAdsPosition, "hide_pause");
        world.Step(1.0);
        EXPECT_FALSE(ref) << "destroyed after its hide clip";
        EXPECT_GE(Clicks() - clicks, 1);
        EXPECT_TRUE(manager->popupStacks.empty());
    }
}

TEST_F(PauseTest, HomeTranslatesUnderTheWhiteMaskAndHidesWhenItIsFullWhite) {
    world.RegisterScene("Home", [](Scene&) {
        GameObject* root = GameObject::Create("[Root]");
        root->SetActive(false);
    });
    auto* screens = GameObject::Create("Screens")->AddComponent<ScreenManager>();
    screens->Scenes = {"Home"};
    screens->Initializing();
    world.Step(0.5);
    auto homeRoot = [] {
        Ref<GameObject> root;
        ScreenManager::RootDictionary().TryGetValue("Home", root);
        return root.get();
    };
    ASSERT_NE(homeRoot(), nullptr);

    PopupPause* popup = PopupPause::Get();
    popup->Open();
    world.Step(1.0);
    const Ref<PopupPause> ref = popup;
    const int clicks = Clicks();

    popup->OnHomeClick();
    EXPECT_EQ(Clicks() - clicks, 1) << "the click comes first";
    EXPECT_EQ(AdsManager::forceAdsPosition, "resume");
    EXPECT_TRUE(manager->whiteMask->gameObject()->activeSelf()) << "the transition has started";
    world.StepFrames(29);  // still fading to white
    EXPECT_TRUE(ref->IsShowed());
    EXPECT_FALSE(homeRoot()->activeSelf());
    world.StepFrames(1);  // 0.5 s: full white, the translation reports completion
    EXPECT_FALSE(ref->IsShowed()) << "hidden once the translation completes";
    EXPECT_TRUE(homeRoot()->activeSelf());
    world.Step(1.0);
    EXPECT_FALSE(ref);
}

TEST_F(PauseTest, RewardedRequestBeforeTheSdkDropsTheAction) {
    LogCapture log;
    bool ran = false;
    ads->ShowRewardVideo([&] { ran = true; }, "");
    world.Step(1.0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.Count(LogLevel::Info, "Ads not ready yet!"), 1);
}

TEST_F(PauseTest, AdsManagerKeepsOneInstance) {
    EXPECT_EQ(AdsManager::instance, ads);
    GameObject* second = GameObject::Create("AdsManager2");
    const Ref<GameObject> secondRef = second;
    second->AddComponent<AdsManager>();
    world.StepFrames(1);
    EXPECT_EQ(AdsManager::instance, ads);
    EXPECT_FALSE(secondRef) << "a second manager destroys its own object";
}

}  // namespace
}  // namespace tug::PopupSystem
