// The pause popup's resume with the mediation SDK started: without an interstitial ready the
// popup hides at once; with one, only once the ad has closed.
#include "monetisation/remote_config_control.h"
#include "popups/dialogs/popup_pause.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/mediation/mediation.h"
#include "tests/dialogs/dialog_fixture.h"

namespace tug::PopupSystem {
namespace {

/// The game's loop pumps the service dispatcher once a frame; here a component does.
class DispatcherPump : public Component {
  public:
    void Update() override { Dispatcher::Pump(); }
};

class PauseInterstitialTest : public DialogFixture {
  protected:
    PauseInterstitialTest() {
        auto simulated = std::make_unique<SimulatedMediation>();
        mediation = simulated.get();
        mediation->settings().autoCloseSeconds.reset();  // the ad stays until the test closes it
        previousMediation = Ads::InstallMediation(std::move(simulated));
        previousDispatcher =
            Dispatcher::Install(std::make_unique<MainThreadDispatcher>(&world.clock()));
        GameObject::Create("Pump")->AddComponent<DispatcherPump>();
        GameObject::Create("RemoteConfig")->AddComponent<RemoteConfigControl>();
        AdsManager::actionFullAds = nullptr;
    }
    ~PauseInterstitialTest() override {
        AdsManager::actionFullAds = nullptr;
        Dispatcher::Install(std::move(previousDispatcher));
        Ads::InstallMediation(std::move(previousMediation));
    }

    /// Frames until `done`, at most `seconds`; returns done().
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0) && !done(); ++i) world.StepFrames(1);
        return done();
    }

    SimulatedMediation* mediation = nullptr;
    std::unique_ptr<MediationService> previousMediation;
    std::unique_ptr<MainThreadDispatcher> previousDispatcher;
};

TEST_F(PauseInterstitialTest, ResumeHidesAtOnceWithoutAnAdAndOnlyAfterTheCloseWithOne) {
    ads->LoadAdsMAX();
    ads->SetDone();
    for (const bool withAd : {false, true}) {
        if (withAd) {
            ASSERT_TRUE(StepUntil([&] { return ads->IsInterstitialReady(); }, 30.0));
            ASSERT_TRUE(StepUntil([&] { return ads->CanShowInterAds(); }, 60.0))
                << "the capping interval has passed";
        } else {
            ASSERT_FALSE(ads->IsInterstitialReady()) << "nothing loaded yet";
        }
        PopupPause* popup = PopupPause::Get();
        popup->Open();
        world.Step(1.0);
        const Ref<PopupPause> ref = popup;

        popup->Close();
        EXPECT_EQ(AdsManager::forceAdsPosition, "hide_pause");
        if (withAd) {
            world.Step(1.0);
            EXPECT_TRUE(mediation->fullscreenShowing());
            EXPECT_TRUE(ref && ref->IsShowed()) << "held while the interstitial is up";
            ASSERT_TRUE(mediation->CloseShowing());
            ASSERT_TRUE(StepUntil([&] { return !ref || !ref->IsShowed(); }, 1.0));
        } else {
            EXPECT_FALSE(ref->IsShowed()) << "hidden in the same call";
        }
        world.Step(1.0);
        EXPECT_FALSE(ref);
        EXPECT_TRUE(manager->popupStacks.empty());
    }
}

}  // namespace
}  // namespace tug::PopupSystem
