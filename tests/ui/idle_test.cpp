// A screen of widgets left alone costs no allocation per frame.
#include <gtest/gtest.h>

#include "tests/render/alloc_counter.h"
#include "tests/ui/ui_fixture.h"

namespace tug {
namespace {

using testing::UIWorldTest;

// Builds a screen that mixes the widget kinds likely to do work each frame: a faded panel, a
// button with a label, a slider, and a masked scroll view whose ten rows are sized by a layout
// group and a fitter. The pointer is parked over the button, the world runs a few frames to
// settle, and then ten more frames must pass with an allocation count of zero.
TEST_F(UIWorldTest, AnIdleScreenAllocatesNothing) {
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = MakeRect(canvas->transform(), "Panel", {0, 0}, {800, 1400});
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.9f;
    Button* play = MakeButton(panel, "Play", {0, 500}, {300, 120}, nullptr);
    RectTransform* labelRect = MakeRect(play->transform(), "Label", {0, 0}, {300, 120});
    auto* label = labelRect->gameObject()->AddComponent<Text>();
    label->setText("Play the next level");
    label->fontSize = 40;
    UI::Image* bar = MakeImage(panel, "Bar", {0, 300}, {400, 40});
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    slider->fillRect = MakeRect(bar->transform(), "Fill", {0, 0}, {0, 0});
    slider->setValue(0.5f);
    UI::Image* view = MakeImage(panel, "View", {0, -200}, {400, 600});
    view->gameObject()->AddComponent<RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    RectTransform* content = MakeRect(view->transform(), "Content", {0, 0}, {0, 0});
    // Both anchors sit on the view's top edge and span its width, so the content is as wide as the
    // view and its height is left to the fitter.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->gameObject()->AddComponent<VerticalLayoutGroup>();
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    scroll->content = content;
    for (int i = 0; i < 10; ++i) {
        Button* row = MakeButton(content, "Row", {0, 0}, {0, 0}, nullptr);
        row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 100.0f;
    }
    Move(At({0, 500}));  // the mouse rests over the button
    // These frames run before the counter exists, so the first layout and the hover change stay
    // out of the count.
    world.StepFrames(5);

    testing::AllocationCounter counter;
    world.StepFrames(10);
    EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace tug
