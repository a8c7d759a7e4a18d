// ScrollRect: the mouse wheel, dragging, the edges (clamped and elastic), inertia and the
// normalised position, with a vertical list laid out by a layout group.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/ui_fixture.h"

namespace tug {
namespace {

using testing::UIWorldTest;

class ScrollTest : public UIWorldTest {
  protected:
    void SetUp() override {
        UIWorldTest::SetUp();
        Canvas* canvas = MakeCanvas();
        // A 400 x 400 view in the middle of the screen; its content is 1000 tall, pinned to the
        // view's top.
        UI::Image* view = MakeImage(canvas->transform(), "View", {0, 0}, {400, 400});
        view->gameObject()->AddComponent<RectMask2D>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        content = MakeRect(view->transform(), "Content", {0, 0}, {0, 1000});
        content->anchorMin = {0.0f, 1.0f};
        content->anchorMax = {1.0f, 1.0f};
        content->pivot = {0.5f, 1.0f};
        scroll->content = content;
        scroll->horizontal = false;
        scroll->movementType = MovementType::Clamped;
        scroll->inertia = false;
        scroll->scrollSensitivity = 20.0f;
        world.StepFrames(1);
    }
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollTest, TheWheelScrollsAndStopsAtTheEdges) {
    Move(At({0, 0}));
    Scroll(-1.0f);  // towards the user: further down the list
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 20.0f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 20.0f / 600.0f, 1e-5f);
    Scroll(2.0f);  // back up, past the top: clamped
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    for (int i = 0; i < 40; ++i) input->source().Scroll(-1.0f);
    world.StepFrames(1);  // 40 notches in one frame: to the bottom and no further
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 600.0f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollTest, TheWheelOutsideTheViewDoesNothing) {
    Move(At({0, 600}));
    Scroll(-3.0f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
}

TEST_F(ScrollTest, DraggingMovesTheContentWithThePointer) {
    Press(At({0, -100}));
    Move(At({0, -80}));  // past the threshold: the drag begins here
    Move(At({0, 70}));
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 150.0f);
    Move(At({0, 1000}));  // clamped at the bottom of the list
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 600.0f);
    Release();
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 600.0f);
}

TEST_F(ScrollTest, AnElasticViewGivesWayAtTheEdgeAndSpringsBack) {
    scroll->movementType = MovementType::Elastic;
    Press(At({0, 0}));
    Move(At({0, -20}));
    Move(At({0, -220}));  // 200 past the top
    const float stretched = content->anchoredPosition.y;
    EXPECT_LT(stretched, -10.0f);
    EXPECT_GT(stretched, -200.0f);  // resists
    Release();
    world.Step(0.1);
    EXPECT_GT(content->anchoredPosition.y, stretched);
    world.Step(1.0);
    EXPECT_NEAR(content->anchoredPosition.y, 0.0f, 0.5f);
    EXPECT_EQ(scroll->velocity(), (Vector2{}));
}

TEST_F(ScrollTest, WithInertiaAFlungListGlidesAndSlowsDown) {
    scroll->inertia = true;
    Press(At({0, -150}));
    for (int i = 1; i <= 6; ++i) Move(At({0, -150.0f + 30.0f * static_cast<float>(i)}));
    Release();
    const float released = content->anchoredPosition.y;
    const float speed = scroll->velocity().y;
    EXPECT_GT(speed, 0.0f);
    world.Step(0.2);
    EXPECT_GT(content->anchoredPosition.y, released);
    EXPECT_LT(scroll->velocity().y, speed);
    world.Step(5.0);
    EXPECT_EQ(scroll->velocity(), (Vector2{}));
    EXPECT_LE(content->anchoredPosition.y, 600.0f);
}

TEST_F(ScrollTest, TheNormalisedPositionMovesTheContent) {
    scroll->setVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(content->anchoredPosition.y, 600.0f, 1e-3f);
    scroll->setVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition.y, 300.0f, 1e-3f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.5f, 1e-5f);
}

TEST_F(ScrollTest, ItemsLaidOutInTheContentScrollIntoView) {
    // Ten 100-tall rows in a vertical group; the content fits them.
    content->gameObject()->AddComponent<VerticalLayoutGroup>()->childForceExpandHeight = false;
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    int clicks[10] = {};
    for (int i = 0; i < 10; ++i) {
        Button* row = MakeButton(content, "Row" + std::to_string(i), {0, 0}, {0, 0}, &clicks[i]);
        row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 100.0f;
    }
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(content->size().y, 1000.0f);
    // The view shows rows 0 to 3; row 6 is clipped away and takes no click.
    Tap(At({0, 150}));
    EXPECT_EQ(clicks[0], 1);
    scroll->setVerticalNormalizedPosition(0.0f);  // rows 6 to 9 in view
    world.StepFrames(1);
    Tap(At({0, 150}));
    EXPECT_EQ(clicks[6], 1);
    Tap(At({0, 260}));  // above the view: row 5 is there but clipped
    EXPECT_EQ(clicks[5], 0);
}

}  // namespace
}  // namespace tug
