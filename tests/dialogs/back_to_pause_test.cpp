// Dialogs opened from another dialog: the settings opened from the pause popup go over it and
// give it back when they close; the back button (Escape) closes whatever popup is on top, as
// its own close button would.
#include "engine/input/input_system.h"
#include "engine/log/trace.h"
#include "engine/ui/image.h"
#include "popups/dialogs/back_key.h"
#include "popups/dialogs/popup_pause.h"
#include "popups/dialogs/popup_settings.h"
#include "tests/dialogs/dialog_fixture.h"

namespace tug::PopupSystem {
namespace {

class BackToPauseTest : public DialogFixture {
  protected:
    /// The pause popup's content (its first child) is drawn.
    static bool ContentShown(BasePopup* popup) {
        return popup->transform()->GetChild(0)->gameObject()->activeSelf();
    }
};

TEST_F(BackToPauseTest, SettingsFromThePauseGoOverItAndGiveItBack) {
    PopupPause* pause = PopupPause::Get();
    pause->Open();
    world.Step(1.0);
    const Ref<PopupPause> pauseRef = pause;

    PopupSettings* settings = PopupSettings::Get();
    settings->Open();
    world.Step(1.0);
    const Ref<PopupSettings> settingsRef = settings;
    ASSERT_TRUE(pauseRef) << "opening the settings destroyed the pause popup";
    EXPECT_TRUE(pause->IsShowed());
    EXPECT_FALSE(ContentShown(pause)) << "only the popup on top is drawn";
    EXPECT_TRUE(settings->IsShowed());
    ASSERT_EQ(manager->popupStacks.size(), 2u);
    EXPECT_EQ(manager->popupStacks.back().get(), settings);
    EXPECT_GT(settings->transform()->GetSiblingIndex(), pause->transform()->GetSiblingIndex());

    settings->Close();
    world.Step(1.0);
    EXPECT_FALSE(settingsRef);
    ASSERT_TRUE(pauseRef);
    EXPECT_TRUE(pause->IsShowed());
    EXPECT_TRUE(ContentShown(pause));
    EXPECT_TRUE(manager->GetHasPopUp());
    ASSERT_EQ(manager->popupStacks.size(), 1u);
    EXPECT_EQ(manager->popupStacks.back().get(), pause);
    EXPECT_TRUE(manager->transparent->gameObject()->activeSelf()) << "the overlay stays under it";

    // And the pause popup still resumes as before.
    pause->Close();
    world.Step(1.0);
    EXPECT_FALSE(pauseRef);
    EXPECT_TRUE(manager->popupStacks.empty());
}

TEST_F(BackToPauseTest, SettingsWithNothingOpenAreAPlainPopup) {
    PopupSettings* settings = PopupSettings::Get();
    settings->Open();
    world.Step(1.0);
    EXPECT_EQ(settings->PopupUnder(), nullptr);
    settings->Close();
    world.Step(1.0);
    EXPECT_TRUE(manager->popupStacks.empty());
    EXPECT_FALSE(manager->GetHasPopUp());
}

TEST_F(BackToPauseTest, ThePausePopupHiddenUnderTheSettingsTakesBothAway) {
    // Another popup shown meanwhile hides both, as any show hides what is on the stack.
    PopupPause::Get()->Open();
    world.Step(1.0);
    PopupSettings::Get()->Open();
    world.Step(1.0);
    const Ref<PopupPause> pause = PopupPause::Get();
    PopupTest::Get()->Open();
    world.Step(1.0);
    EXPECT_FALSE(pause);
    ASSERT_EQ(manager->popupStacks.size(), 1u);
    EXPECT_NE(dynamic_cast<PopupTest*>(manager->popupStacks.back().get()), nullptr);
}

TEST_F(BackToPauseTest, BackClosesThePopupOnTopThroughItsOwnButton) {
    int backLines = 0;
    Trace::SetSink(
        [&](std::string_view kind, const nlohmann::json&) { backLines += kind == "back"; });
    PopupPause::Get()->Open();
    world.Step(1.0);
    PopupSettings::Get()->Open();
    world.Step(1.0);
    const Ref<PopupPause> pause = PopupPause::Get();

    EXPECT_EQ(BackKey::Press(), "popup");  // the settings' Close
    world.Step(1.0);
    ASSERT_TRUE(pause);
    EXPECT_TRUE(pause->IsShowed());
    ASSERT_EQ(manager->popupStacks.size(), 1u);

    EXPECT_EQ(BackKey::Press(), "popup");  // the pause's resume, with its interstitial chance
    EXPECT_EQ(AdsManager::forceAdsPosition, "hide_pause");
    world.Step(1.0);
    EXPECT_FALSE(pause);
    // Nothing open and no level: the back button does nothing.
    EXPECT_EQ(BackKey::Press(), "none");
    Trace::SetSink({});
    EXPECT_EQ(backLines, 3);
}

TEST_F(BackToPauseTest, TheEscapeKeyIsTheBackButton) {
    InputSystem& input = InputSystem::Ensure(world);
    GameObject::Create("[BackKey]")->AddComponent<BackKey>();
    PopupSettings::Get()->Open();
    world.Step(1.0);
    const Ref<PopupSettings> settings = PopupSettings::Get();
    input.source().Key("Escape", true);
    input.source().Key("Escape", false);
    world.Step(1.0);
    EXPECT_FALSE(settings);
}

}  // namespace
}  // namespace tug::PopupSystem
