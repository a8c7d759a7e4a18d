// The no-connection panels, built from the real template, frame by frame.
#include "engine/core/template.h"
#include "popups/dialogs/popup_no_internet.h"
#include "tests/dialogs/dialog_fixture.h"

namespace tug::PopupSystem {
namespace {

using NoInternetTest = DialogFixture;

/// A PopupInternetConnection panel built in code (the same behaviour, another layout).
PopupInternetConnection* MakeConnectionPanel() {
    GameObject* root = GameObject::Create("PopupInternetConnection");
    GameObject* content = GameObject::Create("Content", root->transform());
    // Starts inactive, so a later active state can only come from the panel's own reaction to the
    // network.
    content->SetActive(false);
    GameObject* ok = GameObject::Create("Ok", root->transform());
    auto* button = ok->AddComponent<Button>();
    auto* panel = root->AddComponent<PopupInternetConnection>();
    panel->contentPopupGO = content;
    panel->btnOk = button;
    // The button is bound when the panel is created; this one was wired after, so bind again.
    panel->Awake();
    return panel;
}

TEST_F(NoInternetTest, LossAndReturnOfTheNetworkShowAndHideThePanelWithinOneFrame) {
    auto* panel =
        Instantiate(*Template::Load("popups/PopupNoInternet"))->GetComponent<PopupNoInternet>();
    auto* other = MakeConnectionPanel();
    world.StepFrames(1);
    EXPECT_FALSE(panel->contentGO->activeSelf()) << "with a network the content stays as authored";
    EXPECT_FALSE(other->contentPopupGO->activeSelf());

    // A single frame is the whole allowance for both panels; a check on a slower timer would fail
    // the expectations below.
    os.network().setReachability(NetworkReachability::NotReachable);
    world.StepFrames(1);
    EXPECT_TRUE(panel->isShow);
    EXPECT_TRUE(panel->contentGO->activeSelf());
    EXPECT_TRUE(other->contentPopupGO->activeSelf());

    // Carrier data counts as a network here, and the OK test comes back over a local network, so
    // both kinds are covered.
    os.network().setReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    world.StepFrames(1);
    EXPECT_FALSE(panel->isShow);
    EXPECT_FALSE(panel->contentGO->activeSelf());
    EXPECT_FALSE(other->contentPopupGO->activeSelf());
}

TEST_F(NoInternetTest, StartingWithoutANetworkShowsThePanelOnTheFirstFrame) {
    // Set before the panel exists, so it never sees a working network: it has to act on the state
    // it starts in, not on a change from reachable to unreachable.
    os.network().setReachability(NetworkReachability::NotReachable);
    auto* panel =
        Instantiate(*Template::Load("popups/PopupNoInternet"))->GetComponent<PopupNoInternet>();
    world.StepFrames(1);
    EXPECT_TRUE(panel->contentGO->activeSelf());
}

TEST_F(NoInternetTest, OkOpensWifiSettingsAndKeepsThePanelUpUntilTheNetworkIsBack) {
    os.network().setReachability(NetworkReachability::NotReachable);
    auto* panel =
        Instantiate(*Template::Load("popups/PopupNoInternet"))->GetComponent<PopupNoInternet>();
    auto* other = MakeConnectionPanel();
    world.StepFrames(1);

    // One press for each panel gives the count of 2 below. A button bound twice by the extra Awake
    // in MakeConnectionPanel would open the screen once more and make it 3.
    panel->btnOk->Press();
    other->btnOk->Press();
    // Ten frames with the network still gone, so that a panel hiding itself shortly after OK is
    // caught too.
    world.StepFrames(10);
    EXPECT_EQ(os.systemSettings().CountOf(SettingsScreen::Wifi), 2);
    EXPECT_TRUE(panel->contentGO->activeSelf());
    EXPECT_TRUE(other->contentPopupGO->activeSelf());

    os.network().setReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    world.StepFrames(1);
    EXPECT_FALSE(panel->contentGO->activeSelf());
    EXPECT_FALSE(other->contentPopupGO->activeSelf());
}

}  // namespace
}  // namespace tug::PopupSystem
