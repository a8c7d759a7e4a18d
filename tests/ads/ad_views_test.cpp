// The simulated ads as the window draws them: where each one is, what it says, and the close
// button of a full-screen ad taking the player's press.
#include "sdk/ad_views/ad_views.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_system.h"
#include "tests/ads/ads_fixture.h"

namespace tug::adstest {
namespace {

// Runs the ads against a 540 by 960 screen and a render device without a window, so the tests can
// check the computed layout and its texts instead of pixels.
class AdViewsTest : public AdsFixture {
  protected:
    AdViewsTest() {
        Screen::SetSize(kWidth, kHeight);
        world->AddSystem<InputSystem>();
        render = &world->AddSystem<RenderSystem>(device);
        Ads::InstallAdViews(*world);
        // The countdown texts checked in the full-screen test start from this value.
        mediation->settings().autoCloseSeconds = 5.0;
        config->mrec_ad_id = "0123456789abcdef";
        StartMediationAndLoad();
        Step(3.0);  // the banner and the medium rectangle are made
    }
    AdViewLayout Layout() const { return AdViewLayout::Current(kWidth, kHeight); }
    // Recomputes the layout on each call and returns the first item of that kind, or null. The
    // pointer leads into the layout member, so the next call to Find makes earlier pointers
    // unusable; this is also why layout is mutable.
    const AdViewLayout::Item* Find(AdViewLayout::Kind kind) const {
        layout = Layout();
        for (const auto& item : layout.items) {
            if (item.kind == kind) return &item;
        }
        return nullptr;
    }

    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;
    NullRenderDevice device{kWidth, kHeight};
    RenderSystem* render = nullptr;
    mutable AdViewLayout layout;
};

TEST_F(AdViewsTest, BannersAndTheMrecSitAtTheBottomOnlyWhileShownAndFilled) {
    EXPECT_TRUE(Layout().items.empty()) << "made but not shown";
    ads->ShowBanner();
    Step(0.1);
    const auto* banner = Find(AdViewLayout::Kind::MediationBanner);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->rect.width, kWidth);
    // Layout coordinates grow downwards, so a lower edge equal to the screen height means the
    // strip touches the bottom.
    EXPECT_FLOAT_EQ(banner->rect.yMax(), kHeight);
    EXPECT_NE(banner->detail.find("mediation"), std::string::npos);

    ads->ShowMRECsBottom();
    Step(0.1);
    // The medium rectangle takes the banner's place; the two are not shown together.
    EXPECT_EQ(Find(AdViewLayout::Kind::MediationBanner), nullptr);
    const auto* mrec = Find(AdViewLayout::Kind::MRec);
    ASSERT_NE(mrec, nullptr);
    // A medium rectangle is 300 by 250, so whatever the scale its width must be 1.2 times its
    // height.
    EXPECT_NEAR(mrec->rect.width / mrec->rect.height, 300.0 / 250.0, 1e-3);
    EXPECT_NEAR(mrec->rect.center().x, kWidth / 2.0, 0.5);
    EXPECT_GT(mrec->rect.y, kHeight / 2.0) << "at the bottom";
    ads->ShowMRECsCenter();
    // No frame runs after ShowMRECsCenter, so the layout has to reflect the new position at once.
    EXPECT_NEAR(Find(AdViewLayout::Kind::MRec)->rect.center().y, kHeight / 2.0, 0.5);

    ads->HideMRECs();
    banners->LoadBannerAds();
    // No frame has run since the request, so it cannot have been filled yet. The second stepped
    // below gives it time.
    EXPECT_EQ(Find(AdViewLayout::Kind::NetworkBanner), nullptr) << "not yet filled";
    Step(1.0);
    const auto* collapsible = Find(AdViewLayout::Kind::NetworkBanner);
    ASSERT_NE(collapsible, nullptr);
    EXPECT_TRUE(collapsible->collapsible);
    EXPECT_FLOAT_EQ(collapsible->rect.yMax(), kHeight);
}

TEST_F(AdViewsTest, AFullScreenAdCountsDownAndItsCloseButtonClosesIt) {
    ads->SetDone();
    int runs = 0;
    ads->ShowAdUnit([&] { ++runs; }, "complete_click", nullptr, false);
    Step(0.1);
    const auto* full = Find(AdViewLayout::Kind::Fullscreen);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(&layout.items.back(), full) << "drawn over everything";
    EXPECT_NE(full->title.find("Interstitial"), std::string::npos);
    EXPECT_NE(full->detail.find("closes in 5 s"), std::string::npos) << full->detail;
    Step(2.0);
    // About 2.1 s have passed in all, leaving 2.9 s of the 5, which the text must show as 3 and
    // not cut down to 2.
    EXPECT_NE(Find(AdViewLayout::Kind::Fullscreen)->detail.find("closes in 3 s"),
              std::string::npos);
    EXPECT_GT(device.stats().drawCalls + device.lastFrameStats().drawCalls, 0);

    // A press away from the button does nothing, and the game under the ad never sees it; on
    // the button, the ad closes.
    InputSystem* input = InputSystem::Find(*world);
    input->source().Press(kWidth / 2.0f, kHeight / 2.0f);
    // Three frames with the button held, so that the input system sees the press before the
    // release.
    Step(0.05);
    EXPECT_FALSE(input->frame().held) << "the ad has the pointer, not the game";
    input->source().Release();
    Step(0.1);
    EXPECT_TRUE(mediation->fullscreenShowing());
    // Copied by value, because later calls to Find replace the layout it comes from.
    const Vector2 c = Find(AdViewLayout::Kind::Fullscreen)->closeCentre;
    InputSystem::Find(*world)->source().Press(c.x, kHeight - c.y);  // y up
    Step(0.05);
    InputSystem::Find(*world)->source().Release();
    Step(0.1);
    EXPECT_FALSE(mediation->fullscreenShowing());
    // The action ran for the close alone: the earlier press beside the button must not have
    // counted.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Find(AdViewLayout::Kind::Fullscreen), nullptr);
    // The same point as the first press, which shows that it was the ad that kept the pointer from
    // the game.
    input->source().Press(kWidth / 2.0f, kHeight / 2.0f);
    Step(0.05);
    EXPECT_TRUE(input->frame().held) << "with the ad gone the game has the pointer again";
}

TEST_F(AdViewsTest, RewardedAndAppOpenAdsSayWhatTheyAre) {
    ads->ShowRewardVideo([] {}, "skip");
    Step(0.1);
    const auto* full = Find(AdViewLayout::Kind::Fullscreen);
    ASSERT_NE(full, nullptr);
    EXPECT_NE(full->title.find("Rewarded"), std::string::npos);
    // A rewarded ad counts down to its reward, here from 3 s, and not to the 5 s automatic close
    // set in the fixture.
    EXPECT_NE(full->detail.find("reward in 3 s"), std::string::npos) << full->detail;
    // Lets the rewarded ad close by itself first, so that the app open ad does not meet another
    // one on screen.
    ASSERT_TRUE(StepUntil([&] { return !mediation->fullscreenShowing(); }, 10.0));

    appOpen->LoadAd();
    ASSERT_TRUE(StepUntil([&] { return appOpen->IsAdAvailable(); }, 5.0));
    appOpen->ShowAdIfAvailable([] {});
    Step(0.1);
    // Looked up again, since the earlier pointer belongs to a layout that has been replaced.
    full = Find(AdViewLayout::Kind::Fullscreen);
    ASSERT_NE(full, nullptr);
    EXPECT_NE(full->title.find("App open"), std::string::npos);
}

}  // namespace
}  // namespace tug::adstest
