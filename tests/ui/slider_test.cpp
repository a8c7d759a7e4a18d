// Slider: the value's range, its visuals and dragging it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/tween_system.h"
#include "tests/ui/ui_fixture.h"

namespace tug {
namespace {

using testing::UIWorldTest;

// Checks the slider through its setters, its fill and handle rects, pointer input and a tween. The
// fixture builds a 400-pixel bar with a range of 0 to 100, so one unit of value is 4 pixels, and a
// listener records each notified value in a list shared by the tests. Setters act at once, while
// screen rects and pointer hits depend on a frame having laid the bar out.
class SliderTest : public UIWorldTest {
  protected:
    void SetUp() override {
        UIWorldTest::SetUp();
        Canvas* canvas = MakeCanvas();
        // A 400 x 40 bar in the middle of the screen, fill and handle inside it.
        UI::Image* track = MakeImage(canvas->transform(), "Bar", {0, 0}, {400, 40});
        slider = track->gameObject()->AddComponent<Slider>();
        fill = MakeRect(track->transform(), "Fill", {0, 0}, {0, 0});
        handle = MakeRect(track->transform(), "Handle", {0, 0}, {40, 0});
        slider->fillRect = fill;
        slider->handleRect = handle;
        slider->setMaxValue(100.0f);
        // The listener is added after the range is set, so the setup itself records nothing.
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
        world.StepFrames(1);
    }
    /// The screen point at `t` (0..1) along the bar, on its middle line.
    static Vector2 Along(float t) { return At({-200.0f + 400.0f * t, 0.0f}); }

    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, TheValueStaysInItsRange) {
    slider->setValue(250.0f);
    EXPECT_FLOAT_EQ(slider->value(), 100.0f);
    slider->setValue(-3.0f);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    slider->setWholeNumbers(true);
    // Whole numbers round to the nearest: 41.6 becomes 42, which is 0.42 of the range.
    slider->setValue(41.6f);
    EXPECT_FLOAT_EQ(slider->value(), 42.0f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.42f);
    // Narrowing the range takes the value with it and says so.
    changes.clear();
    // The value was 42, so the new maximum pulls it down to 30 and notifies once.
    slider->setMaxValue(30.0f);
    EXPECT_FLOAT_EQ(slider->value(), 30.0f);
    EXPECT_EQ(changes, (std::vector<float>{30.0f}));
    // The same value again is no change.
    slider->setValue(30.0f);
    EXPECT_EQ(changes.size(), 1u);
    slider->SetValueWithoutNotify(10.0f);
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SliderTest, FillAndHandleShowTheValue) {
    slider->setValue(25.0f);
    // The anchors follow the value at once, at 25 / 100 = 0.25 of the bar; the screen rect below
    // needs a frame first.
    EXPECT_EQ(fill->anchorMin, (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(fill->anchorMax, (Vector2{0.25f, 1.0f}));
    EXPECT_EQ(handle->anchorMin, (Vector2{0.25f, 0.0f}));
    EXPECT_EQ(handle->anchorMax, (Vector2{0.25f, 1.0f}));
    world.StepFrames(1);
    const Rect shown = RectTransformUtility::ScreenRect(fill);
    EXPECT_NEAR(shown.width, 100.0f, 0.01f);
    // The bar is 400 wide around x = 540, so its left edge, and the fill's, is at 340.
    EXPECT_NEAR(shown.x, 340.0f, 0.01f);

    slider->direction = SliderDirection::RightToLeft;
    // The direction is a plain field, so the visuals are refreshed by hand. The fill then grows
    // from the right and starts at 1 - 0.25 = 0.75.
    slider->UpdateVisuals();
    EXPECT_EQ(fill->anchorMin, (Vector2{0.75f, 0.0f}));
    EXPECT_EQ(fill->anchorMax, (Vector2{1.0f, 1.0f}));
}

TEST_F(SliderTest, PressingTheBarJumpsAndDraggingMovesTheValue) {
    // The value is 0, so the handle is at the left end and this press lands on the bare bar.
    Press(Along(0.75f));
    EXPECT_NEAR(slider->value(), 75.0f, 0.01f);
    Move(Along(0.74f));  // no drag threshold: 4 px already move it
    EXPECT_NEAR(slider->value(), 74.0f, 0.01f);
    Move(Along(0.25f));
    EXPECT_NEAR(slider->value(), 25.0f, 0.01f);
    Move(Along(2.0f));  // past the end
    EXPECT_FLOAT_EQ(slider->value(), 100.0f);
    Release();
    ASSERT_FALSE(changes.empty());
    EXPECT_FLOAT_EQ(changes.back(), 100.0f);
}

TEST_F(SliderTest, GrabbingTheHandleKeepsTheValueUntilItMoves) {
    slider->setValue(50.0f);
    // The handle has to be laid out at its new place before the press can land on it.
    world.StepFrames(1);
    Press(Along(0.5f) + Vector2{10.0f, 0.0f});  // on the handle, right of its middle
    EXPECT_FLOAT_EQ(slider->value(), 50.0f);
    // The 10-pixel grip offset is kept through the drag, so the handle's middle lands on 0.6.
    // Taking the pointer's own position would give 62.5.
    Move(Along(0.6f) + Vector2{10.0f, 0.0f});
    EXPECT_NEAR(slider->value(), 60.0f, 0.01f);
    Release();
}

TEST_F(SliderTest, ANotInteractableSliderIgnoresThePointer) {
    slider->setValue(10.0f);
    slider->setInteractable(false);
    Press(Along(0.9f));
    Move(Along(0.8f));
    Release();
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
}

TEST_F(SliderTest, ATweenDrivesTheValueAndDiesWithTheSlider) {
    // The fixture adds no tween system, so the test adds its own before starting a tween.
    TweenSystem& tweens = world.AddSystem<TweenSystem>();
    DOValue(slider, 100.0f, 1.0f);
    world.Step(0.5);
    EXPECT_GT(slider->value(), 0.0f);
    EXPECT_LT(slider->value(), 100.0f);
    // Together the two steps cover 1.1 seconds, past the tween's one-second length, so it ends
    // exactly on its target.
    world.Step(0.6);
    EXPECT_FLOAT_EQ(slider->value(), 100.0f);
    EXPECT_FLOAT_EQ(changes.back(), 100.0f);

    DOValue(slider, 0.0f, 1.0f);
    world.Step(0.2);
    // The slider pointer must not be used from here on.
    Destroy(slider->gameObject());
    world.Step(1.0);  // the tween went with it
    EXPECT_EQ(tweens.manager().Count(), 0);
}

}  // namespace
}  // namespace tug
