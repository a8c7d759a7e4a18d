// The start controller: the tap that zooms the camera into the start object under the 1.6 s
// white screen, what it ignores, where the camera ends, and the level states it switches.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "game/play.h"
#include "mechanics/drag/line_drawer.h"
#include "popups/framework/popup_manager.h"
#include "tests/level_loop/level_loop_fixture.h"

namespace tug::testing {
namespace {

// Start has to run before the other helpers, because it sets the position PressButton aims at and
// the Play pointer the tests read.
class PlayTest : public LevelLoopTest {
  protected:
    // Builds a catalogue whose start object sits at the given world position, then runs one frame
    // before asking for the Play instance. The assertion ends only this helper when it fails, and
    // the calling test goes on.
    void Start(Vector2 at = {0.0f, -2.0f}) {
        button = at;
        BuildGameplay(MakeCatalogue(3, 1, at));
        ShowGameplay();
        world.StepFrames(1);
        play = Play::Get();
        ASSERT_EQ(play->gameObject()->name(), "Button");
    }
    /// Presses the start object and runs the press frame (the tap lands in it).
    void PressButton() {
        // The point goes through the camera at the moment of each press, so a press in the middle
        // of a zoom still lands on the start object where it is then drawn.
        const Vector3 screen = camera->WorldToScreenPoint({button.x, button.y, 0.0f});
        input->source().Press({screen.x, screen.y});
        world.StepFrames(1);
        input->source().Release();
    }
    // The level object's child order matters here: child 0 is the start screen and child 1 the
    // playing field.
    bool StartShown() const { return LevelChild(0)->activeSelf(); }
    bool FieldShown() const { return LevelChild(1)->activeSelf(); }
    // The path is relative to the level object and must exist, since the result of Find is used
    // directly.
    GameObject* Part(const char* path) const {
        return game->LevelObject()->transform()->Find(path)->gameObject();
    }

    Vector2 button;
    Play* play = nullptr;
};

TEST_F(PlayTest, TheScreensSwapWhenTheZoomEndsUnderFullWhite) {
    Start();
    PressButton();
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(play->IsPlaying());
    EXPECT_TRUE(WhiteActive());

    // Frame by frame, the tap's frame being frame 1 (the tweens advance from it on): full white
    // at 0.8 s (frame 48), the zoom ends at 0.85 s (frame 51).
    int swappedAt = -1;
    // PressButton has already run frame 1, so counting starts at 2. The loop ends at the first
    // frame that shows the field; if none does by frame 60, swappedAt stays -1 and the check after
    // the loop fails.
    for (int frame = 2; frame <= 60 && swappedAt < 0; ++frame) {
        world.StepFrames(1);
        if (frame == 47) {
            EXPECT_LT(WhiteAlpha(), 1.0f);
        }
        if (frame == 48) {
            EXPECT_FLOAT_EQ(WhiteAlpha(), 1.0f);
        }
        if (FieldShown()) {
            swappedAt = frame;
            EXPECT_FLOAT_EQ(WhiteAlpha(), 1.0f) << "the swap is hidden by the white";
        } else {
            EXPECT_TRUE(StartShown());
            // The view must stay zoomed in until the swap, so a camera that came back early, with
            // the start screen still up, fails here.
            EXPECT_LT(camera->orthographicSize, 5.0f);
        }
    }
    EXPECT_EQ(swappedAt, 51) << "0.85 s after the tap";
    EXPECT_FALSE(StartShown());
    EXPECT_FALSE(play->IsPlaying());
    EXPECT_EQ(camera->transform()->position(), Play::kCameraRest);
    EXPECT_EQ(camera->orthographicSize, 5.0f);
    EXPECT_TRUE(Part("Start/Open")->activeSelf());
    EXPECT_FALSE(Part("Start/End")->activeSelf());
    EXPECT_TRUE(headerIngame->activeSelf());
    EXPECT_FALSE(header->activeSelf());
    EXPECT_EQ(ui->Title(), "Name L1");

    world.Step(0.9);  // the white holds 0.1 s and fades out over 0.8 s
    EXPECT_FALSE(WhiteActive());
    EXPECT_TRUE(FieldShown());
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(PlayTest, ASecondTapDuringTheZoomIsIgnored) {
    Start();
    PressButton();
    world.Step(0.4);
    PressButton();  // the camera is half way in: the start object is still under the finger
    EXPECT_EQ(Clicks(), 1);
    // 26 frames have run, so these 24 lead to frame 50, the last before the swap. A zoom restarted
    // by the second tap at frame 26 would miss the swap expected one frame later.
    world.StepFrames(51 - 26 - 1);  // 1 + 24 + 1 frames have run
    EXPECT_FALSE(FieldShown());
    world.StepFrames(1);
    EXPECT_TRUE(FieldShown()) << "still 0.85 s after the first tap";
    world.Step(2.0);
    EXPECT_EQ(camera->transform()->position(), Play::kCameraRest);
    EXPECT_EQ(camera->orthographicSize, 5.0f);
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(PlayTest, ATapWhileAPopupIsShowingIsIgnored) {
    Start();
    PopupSystem::PopupManager::Get()->hasPopupShowing = true;
    PressButton();
    // Well past the 0.85 s a start needs, so a tap that was merely delayed by the popup would show
    // up too.
    world.Step(1.5);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_FALSE(play->IsPlaying());
    EXPECT_FALSE(WhiteActive());
    EXPECT_TRUE(StartShown());
    EXPECT_EQ(camera->orthographicSize, 5.0f);

    PopupSystem::PopupManager::Get()->hasPopupShowing = false;
    PressButton();
    EXPECT_EQ(Clicks(), 1) << "the same tap without the popup starts play";
}

// One start object position in world units, with the orthographic size the camera has before play
// and must have again afterwards.
struct ZoomCase {
    const char* name;
    Vector2 button;
    float baseSize;
};

// PlayTest already brings in the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class CameraRest : public PlayTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(CameraRest, TheCameraComesBackExactlyWhereverTheStartObjectIs) {
    const ZoomCase& c = GetParam();
    // Set before the level is built, so the view to return to is the case's own. The 6.4 case
    // tells a restored size from a fixed 5.
    camera->orthographicSize = c.baseSize;
    Start(c.button);
    PressButton();
    world.StepFrames(25);  // 26 of 51 frames: moving toward the start object, zooming in
    const Vector3 mid = camera->transform()->position();
    // The move is linear in time: for a button at x = -2 the camera should be at -2 * 26 / 51 =
    // -1.02. One frame moves it 0.039 there, so the tolerance notices being a frame off.
    EXPECT_NEAR(mid.x, c.button.x * 26.0f / 51.0f, 0.02f);
    EXPECT_NEAR(mid.y, c.button.y * 26.0f / 51.0f, 0.02f);
    // The zoom works through the orthographic size alone, and the camera's depth must not change.
    EXPECT_EQ(mid.z, -10.0f);
    EXPECT_LT(camera->orthographicSize, c.baseSize);
    EXPECT_GT(camera->orthographicSize, Play::kZoomSize);

    world.Step(1.0);
    EXPECT_EQ(camera->transform()->position(), (Vector3{0.0f, 0.0f, -10.0f}));
    EXPECT_EQ(camera->orthographicSize, c.baseSize);
}

INSTANTIATE_TEST_SUITE_P(Table, CameraRest,
                         ::testing::Values(ZoomCase{"Below", {0.0f, -2.0f}, 5.0f},
                                           ZoomCase{"UpperRight", {1.5f, 3.0f}, 5.0f},
                                           ZoomCase{"LeftWiderView", {-2.0f, 0.5f}, 6.4f}),
                         [](const auto& param) { return std::string(param.param.name); });

// The popup flag is raised on purpose: the same flag blocks a tap, but must not block a bonus
// start.
TEST_F(PlayTest, ABonusLevelStartsWithoutClickOrPopupCheckAndLeavesTheOffer) {
    Start();
    screenBonus->SetActive(true);
    header->SetActive(false);
    PopupSystem::PopupManager::Get()->hasPopupShowing = true;
    play->PlayBonusLevel();
    play->PlayBonusLevel();  // ignored: a start is running
    EXPECT_TRUE(play->IsPlaying());
    // The two half seconds bracket the swap: still hidden at 0.5 s, shown by 1.0 s.
    world.Step(0.5);
    EXPECT_FALSE(FieldShown());
    world.Step(0.5);
    EXPECT_TRUE(FieldShown());
    EXPECT_FALSE(screenBonus->activeSelf());
    EXPECT_TRUE(headerIngame->activeSelf());
    EXPECT_FALSE(header->activeSelf());
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(camera->orthographicSize, 5.0f);
}

TEST_F(PlayTest, CompletionShowsTheEndStateAndBackReturnsToTheStartScreen) {
    Start();
    PressButton();
    world.Step(1.0);
    ASSERT_TRUE(FieldShown());
    LineDrawer::Get()->SetPoints({0.0f, 0.0f}, {1.0f, 1.0f});

    play->OnCompleteLevel();
    EXPECT_TRUE(StartShown());
    EXPECT_FALSE(FieldShown());
    EXPECT_FALSE(Part("Start/Open")->activeSelf());
    EXPECT_TRUE(Part("Start/End")->activeSelf());
    EXPECT_FALSE(LineDrawer::Get()->lineRenderer->enabled());

    // Goes back to the playing state without a tap, which is why the click count at the end is 2
    // and not 3.
    play->OnPlay();
    LineDrawer::Get()->SetPoints({0.0f, 0.0f}, {1.0f, 1.0f});
    play->BackToStartScreen();
    EXPECT_TRUE(StartShown());
    EXPECT_FALSE(FieldShown());
    EXPECT_FALSE(LineDrawer::Get()->lineRenderer->enabled());
    EXPECT_TRUE(header->activeSelf());
    EXPECT_FALSE(headerIngame->activeSelf());

    // Together with the second before completion this makes 2 s since the first tap, longer than
    // its white screen lasts.
    world.Step(1.0);
    PressButton();
    EXPECT_EQ(Clicks(), 2) << "the start screen takes a new tap";
}

}  // namespace
}  // namespace tug::testing
