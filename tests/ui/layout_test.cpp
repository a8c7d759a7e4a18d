// Layout groups and fitters place and size children as authored.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/ui_fixture.h"

namespace tug {
namespace {

using testing::UIWorldTest;

// Checks layout groups and the content size fitter by building small trees under one canvas,
// stepping the world a frame so that layout runs, and comparing the resulting boxes with
// hand-computed ones. Boxes are measured from the parent's upper-left corner with y down, which
// lets the expected numbers follow reading order. Expectations must come after the frame step,
// because the rects hold only their authored sizes until then.
class LayoutTest : public UIWorldTest {
  protected:
    void SetUp() override {
        UIWorldTest::SetUp();
        canvas = MakeCanvas();
    }
    /// A child's box relative to its parent's upper-left corner: x right, y down.
    static Rect FromTopLeft(RectTransform* child) {
        const Rect parent =
            RectTransformUtility::ScreenRect(static_cast<RectTransform*>(child->parent()));
        const Rect r = RectTransformUtility::ScreenRect(child);
        // Screen rects have y up, so the distance from the top is the difference of the two upper
        // edges. A 1000-tall parent centred at 960 has its top at 1460; a child whose top is at
        // 1440 gets y = 20.
        return {r.x - parent.x, parent.yMax() - r.yMax(), r.width, r.height};
    }
    static void ExpectBox(RectTransform* child, Rect expected) {
        const Rect r = FromTopLeft(child);
        EXPECT_NEAR(r.x, expected.x, 0.01f) << child->name();
        EXPECT_NEAR(r.y, expected.y, 0.01f) << child->name();
        EXPECT_NEAR(r.width, expected.width, 0.01f) << child->name();
        EXPECT_NEAR(r.height, expected.height, 0.01f) << child->name();
    }
    Canvas* canvas = nullptr;
};

TEST_F(LayoutTest, AVerticalGroupStacksChildrenFromTheTop) {
    RectTransform* list = MakeRect(canvas->transform(), "List", {0, 0}, {400, 1000});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom: children start 10 in and 20 down, and are 400 - 10 -
    // 10 = 380 wide.
    group->padding = {10, 10, 20, 20};
    group->spacing = 5.0f;
    // With height control off, the children keep their own heights of 100, 50 and 80; width is
    // still controlled, so their authored 50 is replaced.
    group->childControlHeight = false;
    group->childForceExpandHeight = false;
    RectTransform* a = MakeRect(list, "A", {0, 0}, {50, 100});
    RectTransform* skipped = MakeRect(list, "Hidden", {0, 0}, {50, 300});
    // An inactive child takes neither height nor spacing: B starts at 20 + 100 + 5 = 125, directly
    // after A.
    skipped->gameObject()->SetActive(false);
    RectTransform* b = MakeRect(list, "B", {0, 0}, {50, 50});
    RectTransform* free = MakeRect(list, "Free", {77, 0}, {50, 30});
    free->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    RectTransform* c = MakeRect(list, "C", {0, 0}, {50, 80});
    world.StepFrames(1);
    ExpectBox(a, {10, 20, 380, 100});
    ExpectBox(b, {10, 125, 380, 50});
    // The ignored child leaves no gap either: 125 + 50 + 5 = 180.
    ExpectBox(c, {10, 180, 380, 80});
    EXPECT_EQ(free->anchoredPosition, (Vector2{77, 0}));  // left where it was
}

TEST_F(LayoutTest, AHorizontalGroupSharesTheSpareWidthByFlexibility) {
    RectTransform* row = MakeRect(canvas->transform(), "Row", {0, 0}, {600, 100});
    row->gameObject()->AddComponent<HorizontalLayoutGroup>();  // control and expand both ways
    std::vector<RectTransform*> cells;
    for (float flexible : {2.0f, -1.0f, -1.0f}) {
        RectTransform* cell = MakeRect(row, "Cell", {0, 0}, {10, 10});
        auto* element = cell->gameObject()->AddComponent<LayoutElement>();
        element->preferredWidth = 100.0f;
        // A flexible width of -1 leaves the value unset, so the group's forced expansion counts
        // that cell as 1.
        element->flexibleWidth = flexible;
        cells.push_back(cell);
    }
    world.StepFrames(1);
    // 300 spare: flexibilities 2, 1 (forced), 1 (forced).
    ExpectBox(cells[0], {0, 0, 250, 100});
    // The 300 spare over 4 shares gives 75 a share: the first cell is 100 + 2 * 75 = 250 wide, the
    // others 100 + 75 = 175.
    ExpectBox(cells[1], {250, 0, 175, 100});
    ExpectBox(cells[2], {425, 0, 175, 100});
}

TEST_F(LayoutTest, ChildAlignmentPlacesAGroupThatDoesNotFill) {
    RectTransform* row = MakeRect(canvas->transform(), "Row", {0, 0}, {600, 100});
    auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->childForceExpandWidth = false;
    group->childForceExpandHeight = false;
    group->childControlWidth = false;
    group->childControlHeight = false;
    // The children and their gap take 100 + 20 + 100 = 220 of 600, so centring starts them at 190.
    // Lower alignment puts each child on the bottom edge: the 40-tall one at y = 60, the 60-tall
    // one at y = 40.
    group->childAlignment = TextAnchor::LowerCenter;
    group->spacing = 20.0f;
    RectTransform* a = MakeRect(row, "A", {0, 0}, {100, 40});
    RectTransform* b = MakeRect(row, "B", {0, 0}, {100, 60});
    world.StepFrames(1);
    ExpectBox(a, {190, 60, 100, 40});
    ExpectBox(b, {310, 40, 100, 60});
}

TEST_F(LayoutTest, AGridWithFixedColumnsFillsRowsAndAFitterTakesItsHeight) {
    RectTransform* grid = MakeRect(canvas->transform(), "Grid", {0, 0}, {400, 10});
    auto* layout = grid->gameObject()->AddComponent<GridLayoutGroup>();
    layout->constraint = GridConstraint::FixedColumnCount;
    // Seven cells in three columns make three rows, the last holding a single cell.
    layout->constraintCount = 3;
    layout->cellSize = {100, 50};
    layout->spacing = {10, 20};
    layout->padding = {5, 0, 7, 3};
    grid->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 7; ++i) cells.push_back(MakeRect(grid, "Cell", {0, 0}, {1, 1}));
    world.StepFrames(1);
    ExpectBox(cells[0], {5, 7, 100, 50});
    ExpectBox(cells[2], {225, 7, 100, 50});
    // Index 4 is column 1 of row 1: x = 5 + 100 + 10 = 115 and y = 7 + 50 + 20 = 77.
    ExpectBox(cells[4], {115, 77, 100, 50});
    ExpectBox(cells[6], {5, 147, 100, 50});
    // Top and bottom padding, three rows and the two gaps between them make 200, replacing the
    // authored height of 10.
    EXPECT_FLOAT_EQ(grid->size().y, 7.0f + 3.0f + 3 * 50.0f + 2 * 20.0f);
}

TEST_F(LayoutTest, AFitterTakesTheSumOfItsGroupsChildren) {
    RectTransform* content = MakeRect(canvas->transform(), "Content", {0, 0}, {300, 10});
    auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10.0f;
    group->padding = {0, 0, 4, 6};
    group->childForceExpandHeight = false;
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    for (float h : {40.0f, 60.0f, 80.0f}) {
        // The items have no size of their own, so the heights come from their layout elements
        // alone.
        RectTransform* item = MakeRect(content, "Item", {0, 0}, {0, 0});
        item->gameObject()->AddComponent<LayoutElement>()->preferredHeight = h;
    }
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(content->size().y, 4.0f + 40 + 10 + 60 + 10 + 80 + 6.0f);
    // A new item is laid out on the next frame.
    MakeRect(content, "Late", {0, 0}, {0, 0})
        ->gameObject()
        ->AddComponent<LayoutElement>()
        ->preferredHeight = 20.0f;
    world.StepFrames(1);
    // The late item adds its own 20 and one more gap of 10, giving 240.
    EXPECT_FLOAT_EQ(content->size().y, 210.0f + 10.0f + 20.0f);
}

}  // namespace
}  // namespace tug
