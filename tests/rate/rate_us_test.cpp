// The rate-us popup's star timings and store link, the rating panel built by VeskRate, the
// review client, and the button scale under the real pointer.
#include "popups/rate/rate_us.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui.h"
#include "popups/framework/popup_manager.h"
#include "popups/rate/button_scale.h"
#include "popups/rate/review_client.h"
#include "popups/rate/vesk_rate.h"
#include "tests/rate/rate_fixture.h"

namespace tug::Vesk::Rate {
namespace {

using PopupSystem::RateUs;
using RateUsTest = RateFixture;

// Writes the row of stars as one letter each, so a failure shows the whole row at once. Three lit
// stars give GGGss, and a picture that is neither gold nor silver shows as a question mark.
std::string Stars(const RateUs* popup) {
    std::string out;
    for (const auto& image : popup->imgArray) {
        out += image->sprite == popup->goldStar ? 'G'
                                                : (image->sprite == popup->silverStar ? 's' : '?');
    }
    return out;
}

TEST_F(RateUsTest, TheThirdStarLightsThreeStarsOneByOneAndHidesWithoutTheStore) {
    RateUs* popup = RateUs::Get();
    popup->Open();
    world.Step(1.0);
    ASSERT_TRUE(popup->IsShowed());
    EXPECT_EQ(PlayerPrefs::GetInt(RateUs::kRateKey), 1);
    ASSERT_EQ(popup->imgArray.size(), 5u);
    EXPECT_FALSE(popup->btnRate->interactable());
    const Ref<RateUs> ref = popup;

    // The index starts at 0, so this is the third star, and rateCount keeps the index 2 instead of
    // the number of stars. The first star turns gold within the press, each further one 6 frames
    // (0.1 s) later.
    popup->btnArray[2]->Press();
    EXPECT_EQ(popup->rateCount, 2);
    EXPECT_EQ(Stars(popup), "Gssss");
    world.StepFrames(6);
    EXPECT_EQ(Stars(popup), "GGsss");
    world.StepFrames(6);
    EXPECT_EQ(Stars(popup), "GGGss");
    world.StepFrames(18);  // 0.5 s: the last picture and its wait are done
    EXPECT_EQ(Stars(popup), "GGGss");
    EXPECT_TRUE(popup->btnRate->interactable());
    // The rate routine started at 0.5 s: it hides 0.2 + 0.5 + 0.15 s later.
    world.StepFrames(50);  // 1.333 s after the choice
    // The hide is due at 0.5 + 0.85 = 1.35 s. The checks sit on either side of it: 30 + 50 frames
    // make 1.333 s, and two more make 1.367 s.
    EXPECT_TRUE(ref->IsShowed());
    world.StepFrames(2);  // 1.367 s
    EXPECT_FALSE(ref->IsShowed());
    EXPECT_TRUE(Urls().empty()) << "no store link below five stars";
}

TEST_F(RateUsTest, TheFifthStarOpensTheStorePageAtOnce) {
    // An identifier other than the usual one shows that the link is built from what the platform
    // reports.
    os.appInfo().setIdentifier("org.example.tug");
    RateUs* popup = RateUs::Get();
    popup->Open();
    world.Step(1.0);
    popup->RateForUs(4);
    // No frame has run since RateForUs, so the link must have been opened within the call itself.
    ASSERT_EQ(Urls().size(), 1u);
    EXPECT_EQ(Urls()[0], "market://details?id=org.example.tug");
    world.Step(2.0);
    // The popup must also have closed by itself, which is read from the manager's stack instead of
    // the popup pointer.
    EXPECT_TRUE(PopupSystem::PopupManager::Get()->popupStacks.empty());
}

TEST_F(RateUsTest, VeskRateBuildsAPanelAndShowsIt) {
    auto* vesk = GameObject::Create("VeskRate")->AddComponent<VeskRate>();
    vesk->ratePrefab = Template::Load("templates/RatePanel");
    vesk->canvasTrans = GameObject::CreateUI("Canvas")->transform();
    // The prefab and the parent have to be set before this call, which builds the panel under
    // canvasTrans and shows it without a frame in between.
    vesk->CallRatePopup();
    auto* panel = vesk->canvasTrans->GetComponentInChildren<RateManager>(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShown()) << "level_show_rate 1: the first call opens it";
}

TEST_F(RateUsTest, ReviewClientLaunchesWithATicketOrOpensTheStorePage) {
    auto* client = GameObject::Create("Review")->AddComponent<ReviewClient>();
    client->StartRequestReview();
    world.Step(3.0);
    EXPECT_EQ(review->dialogsShown(), 1);
    EXPECT_TRUE(Urls().empty());

    review->FailNextRequest();
    client->StartRequestReview();
    world.Step(3.0);
    // The counts run on from the first round, so 1 means that the failed request led to no further
    // launch. The single address comes from this second round, as the first left the list empty.
    EXPECT_EQ(review->launches(), 1);
    ASSERT_EQ(Urls().size(), 1u);
    EXPECT_EQ(Urls()[0], "market://details?id=com.tug.game");
}

TEST_F(RateUsTest, ButtonScaleFollowsThePressThroughDragsOffAndBackOn) {
    Screen::SetSize(1080, 1920);
    auto& input = world.AddSystem<InputSystem>();
    world.AddSystem<UISystem>();
    GameObject* canvasObject = GameObject::CreateUI("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* buttonObject = GameObject::CreateUI("Button", canvasObject->transform());
    static_cast<RectTransform*>(buttonObject->transform())->sizeDelta = {300.0f, 300.0f};
    buttonObject->AddComponent<UI::Image>();
    buttonObject->AddComponent<Button>();
    auto* scale = buttonObject->AddComponent<ButtonScale>();
    EXPECT_FLOAT_EQ(buttonObject->transform()->localScale().x, 1.0f);
    auto x = [&] { return buttonObject->transform()->localScale().x; };
    world.StepFrames(1);

    Time::setTimeScale(0.0f);  // unscaled time: the game's pause does not stop it
    // The first point is the middle of the 1080 by 1920 screen, where the button lies. The second
    // is 540 away from it, well past the button's half size of 150.
    const Vector2 on{540.0f, 960.0f};
    const Vector2 off{540.0f, 1500.0f};
    input.source().Move(on);
    world.StepFrames(1);
    input.source().Press(on);
    world.StepFrames(1);
    EXPECT_TRUE(scale->_isDown);
    world.StepFrames(6);  // 0.1 scale units at 1 per second
    EXPECT_FLOAT_EQ(x(), 1.1f);

    input.source().Move(off);
    // Moving 0.1 scale units at 1 per second takes 6 frames; the seventh leaves one to spare. The
    // exact 1.0 shows that the scale stops at its rest value instead of running past it.
    world.StepFrames(7);
    EXPECT_FLOAT_EQ(x(), 1.0f) << "dragged off: back to rest";
    input.source().Move(on);
    world.StepFrames(7);
    EXPECT_FLOAT_EQ(x(), 1.1f) << "back on while still pressed: grows again";
    input.source().Release();
    world.StepFrames(7);
    EXPECT_FLOAT_EQ(x(), 1.0f);
    EXPECT_FALSE(scale->_isDown);

    input.source().Move(off);
    world.StepFrames(1);
    input.source().Move(on);  // entering without a press changes nothing
    world.StepFrames(7);
    EXPECT_FLOAT_EQ(x(), 1.0f);
    // The time scale is static and would stay at 0 for the tests that follow. The checks above are
    // all EXPECT, so a failed one still lets this line run.
    Time::setTimeScale(1.0f);
}

}  // namespace
}  // namespace tug::Vesk::Rate
