// Canvases: the scaler on phone screens, where children land on the screen, camera canvases,
// draw order and CanvasGroup alpha.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_system.h"
#include "tests/ui/ui_fixture.h"

namespace tug {
namespace {

using testing::UIWorldTest;

// One screen with its match weight and the results expected from it. canvasSize is the screen size
// divided by scale: at 1080 x 2400 and scale 1.25 it is 864 x 1920.
struct ScalerCase {
    const char* name;
    int width;
    int height;
    // 0 scales by the width ratio, 1 by the height ratio, and values between blend the two.
    float match;
    float scale;
    Vector2 canvasSize;
};

class CanvasScalerTest : public UIWorldTest, public ::testing::WithParamInterface<ScalerCase> {};

TEST_P(CanvasScalerTest, ScalesTheReferenceToTheScreen) {
    const ScalerCase& c = GetParam();
    Screen::SetSize(c.width, c.height);
    Canvas* canvas = MakeCanvas();
    // Set before the first frame, so the scale read below is already worked out with this weight.
    canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
    // A 100 x 100 corner piece pinned to the upper-right corner.
    RectTransform* corner = MakeRect(canvas->transform(), "Corner", {0, 0}, {100, 100});
    // With anchors and pivot all at (1, 1), the piece's own upper-right corner lies on the
    // canvas's corner at whatever scale, so its xMax and yMax must equal the screen size.
    corner->anchorMin = corner->anchorMax = corner->pivot = {1.0f, 1.0f};
    world.StepFrames(1);

    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    const Vector2 size = canvas->rectTransform()->size();
    // The tolerance is wider here because the expected size of the halfway case is rounded to two
    // decimals: 1080 / 1.118034 is about 965.98.
    EXPECT_NEAR(size.x, c.canvasSize.x, 0.05f);
    EXPECT_NEAR(size.y, c.canvasSize.y, 0.05f);
    const Rect onScreen = RectTransformUtility::ScreenRect(corner);
    EXPECT_NEAR(onScreen.xMax(), static_cast<float>(c.width), 0.01f);
    EXPECT_NEAR(onScreen.yMax(), static_cast<float>(c.height), 0.01f);
    // The piece is 100 canvas units wide, so it covers 125 px at scale 1.25 and 50 px at 0.5.
    EXPECT_NEAR(onScreen.width, 100.0f * c.scale, 0.01f);
}

// The lambda at the end turns each case's name into the test's name, so names must be unique and
// keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Phones, CanvasScalerTest,
    ::testing::Values(ScalerCase{"Ref_MatchWidth", 1080, 1920, 0.0f, 1.0f, {1080, 1920}},
                      ScalerCase{"Ref_MatchHeight", 1080, 1920, 1.0f, 1.0f, {1080, 1920}},
                      ScalerCase{"Tall_MatchWidth", 1080, 2400, 0.0f, 1.0f, {1080, 2400}},
                      ScalerCase{"Tall_MatchHeight", 1080, 2400, 1.0f, 1.25f, {864, 1920}},
                      // Halfway on the log scale: sqrt(1 * 1.25).
                      ScalerCase{"Tall_Halfway", 1080, 2400, 0.5f, 1.118034f, {965.98f, 2146.63f}},
                      ScalerCase{"SmallTablet_MatchWidth", 540, 960, 0.0f, 0.5f, {1080, 1920}}),
    [](const auto& p) { return std::string(p.param.name); });

// The camera's rect cuts a band out of the 1920 px high screen: it starts at 0.1 * 1920 = 192 and
// is 0.8 * 1920 = 1536 high. Matching on height then gives a scale of 1536 / 1920 = 0.8.
TEST_F(UIWorldTest, ACameraCanvasFillsItsCameraViewportAndLiesInFrontOfIt) {
    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0, 0, -10});
    auto* camera = eye->AddComponent<Camera>();
    camera->orthographicSize = 5.0f;
    camera->rect = {0.0f, 0.1f, 1.0f, 0.8f};  // a letterboxed band
    Canvas* canvas = MakeCanvas();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    canvas->planeDistance = 20.0f;
    canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = 1.0f;
    RectTransform* top = MakeRect(canvas->transform(), "Top", {0, 0}, {100, 100});
    // Hangs the piece from the middle of the canvas's top edge, so its yMax shows where the band
    // ends on the screen and not where the screen ends.
    top->anchorMin = top->anchorMax = {0.5f, 1.0f};
    top->pivot = {0.5f, 1.0f};
    world.StepFrames(1);

    const Rect band = canvas->pixelRect();
    EXPECT_FLOAT_EQ(band.y, 192.0f);
    EXPECT_FLOAT_EQ(band.height, 1536.0f);
    EXPECT_NEAR(canvas->scaleFactor(), 0.8f, 1e-5f);  // matched on the band's height
    EXPECT_NEAR(RectTransformUtility::ScreenRect(top).yMax(), 192.0f + 1536.0f, 0.01f);
    // In the world the canvas sits planeDistance ahead and spans the camera's view.
    const Vector3 centre = canvas->transform()->position();
    // The camera stands at z = -10 and the plane lies 20 ahead of it, which gives 10.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    Vector3 corners[4];
    canvas->rectTransform()->GetWorldCorners(corners);
    // Corners 0 and 1 are the ends of one vertical edge. Its length is the height the camera sees,
    // twice the orthographicSize of 5.
    EXPECT_NEAR(corners[1].y - corners[0].y, 10.0f, 1e-3f);
}

// The front canvas is made first but has the higher sorting order, so drawing in order of creation
// would fail here.
TEST_F(UIWorldTest, DrawsCanvasesBySortingOrderAndChildrenAfterParents) {
    NullRenderDevice device(1080, 1920);
    UISystem& drawing = *ui;
    Canvas* front = MakeCanvas("Front", 5);
    Canvas* back = MakeCanvas("Back", 1);
    UI::Image* frontImage = MakeImage(front->transform(), "F", {0, 0}, {10, 10});
    UI::Image* parent = MakeImage(back->transform(), "P", {0, 0}, {10, 10});
    UI::Image* child = MakeImage(parent->transform(), "C", {0, 0}, {10, 10});
    UI::Image* sibling = MakeImage(back->transform(), "S", {0, 0}, {10, 10});
    world.StepFrames(1);
    // The test opens and closes the device's frame itself and calls Draw between the two; in the
    // next test a RenderSystem does this.
    device.BeginFrame(Color::black());
    drawing.Draw(device);
    device.EndFrame();
    // Within a canvas the order is depth first: a child comes straight after its parent and before
    // the parent's next sibling. Later entries are painted over earlier ones.
    const std::vector<const Graphic*> expected = {parent, child, sibling, frontImage};
    EXPECT_EQ(drawing.lastDrawOrder(), expected);
}

TEST_F(UIWorldTest, WithARenderSystemTheUIDrawsAsItsPassWhicheverCameFirst) {
    NullRenderDevice device(1080, 1920);
    world.AddSystem<RenderSystem>(device);  // added after the UISystem
    Canvas* canvas = MakeCanvas();
    UI::Image* image = MakeImage(canvas->transform(), "Image", {0, 0}, {100, 100});
    world.StepFrames(1);
    EXPECT_TRUE(ui->attached());
    EXPECT_EQ(ui->device(), &device);
    EXPECT_EQ(ui->lastDrawOrder(), (std::vector<const Graphic*>{image}));
    // One plain image is one quad, so two triangles also show that the UI was drawn once in the
    // frame and not twice.
    EXPECT_EQ(device.lastFrameStats().triangles, 2);
}

TEST_F(UIWorldTest, CanvasGroupAlphaMultipliesDownTheTree) {
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = MakeRect(canvas->transform(), "Panel", {0, 0}, {400, 400});
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* inner = MakeRect(panel, "Inner", {0, 0}, {200, 200});
    inner->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    UI::Image* image = MakeImage(inner, "Image", {0, 0}, {100, 100});
    image->color = {1, 1, 1, 0.8f};
    // Read from the tree before a frame has run: 0.5 of the panel times 0.5 of the inner group.
    // The image's own colour is not part of it.
    EXPECT_FLOAT_EQ(CanvasGroupsOf(image->gameObject()).alpha, 0.25f);
    world.StepFrames(1);
    std::vector<UISystem::CanvasEntry> canvases;
    std::vector<UISystem::Item> items;
    ui->Collect(canvases, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].alpha, 0.25f);
    // The image's own alpha comes in at this point: 0.8 * 0.25 = 0.2.
    EXPECT_FLOAT_EQ(image->DrawnColor(items[0].alpha).a, 0.2f);

    // The inner group now cuts off the panel's factor, which leaves its own 0.5.
    inner->gameObject()->GetComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroupsOf(image->gameObject()).alpha, 0.5f);
    // No frame is stepped in between: Collect works the alpha out again from the groups as they
    // are now.
    ui->Collect(canvases, items);
    EXPECT_FLOAT_EQ(items[0].alpha, 0.5f);
}

TEST_F(UIWorldTest, ADisabledCanvasHidesEverythingBelowIt) {
    Canvas* canvas = MakeCanvas();
    MakeImage(canvas->transform(), "Image", {0, 0}, {100, 100});
    world.StepFrames(1);
    std::vector<UISystem::CanvasEntry> canvases;
    std::vector<UISystem::Item> items;
    ui->Collect(canvases, items);
    EXPECT_EQ(items.size(), 1u);
    canvas->setEnabled(false);
    // The vector still holds the item of the first call, so finding it empty also shows that
    // Collect clears its output before filling it.
    ui->Collect(canvases, items);
    EXPECT_TRUE(items.empty());
}

// Both objects are created without asking for a rectangle; adding the Canvas or the Image must
// give them a RectTransform. The test reads transform() again after adding a component and keeps
// no earlier pointer to it.
TEST_F(UIWorldTest, ACanvasOrGraphicOnAPlainObjectGetsARectangle) {
    GameObject* plain = GameObject::Create("Plain");
    plain->AddComponent<Canvas>();
    ASSERT_NE(dynamic_cast<RectTransform*>(plain->transform()), nullptr);
    GameObject* child = GameObject::Create("Child", plain->transform());
    child->AddComponent<UI::Image>();
    EXPECT_NE(dynamic_cast<RectTransform*>(child->transform()), nullptr);
    // Getting a rectangle must not cut the child loose from its parent.
    EXPECT_EQ(child->transform()->parent(), plain->transform());
}

}  // namespace
}  // namespace tug
