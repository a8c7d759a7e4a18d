// Screen fitting on the phone shapes the game meets: the balance ratio, the background size, the
// letterboxed camera, the walls and the interface scale, each as the gameplay scene creates them
// (camera first, then background, walls and canvas); and a hard throw that the walls keep on
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/register_render_types.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/world_test.h"
#include "engine/ui/ui.h"
#include "mechanics/fitting/background_filler.h"
#include "mechanics/fitting/camera_auto.h"
#include "mechanics/fitting/canvas_auto_scale.h"
#include "mechanics/fitting/environment.h"
#include "mechanics/fitting/fitting_types.h"
#include "mechanics/fitting/level_scale.h"
#include "mechanics/fitting/screen_refit.h"

namespace tug {
namespace {

class FittingTest : public WorldTest {
  protected:
    void SetUp() override {
        BackgroundFiller::BalanceRatio.reset();
        world.AddSystem<InputSystem>();
        world.AddSystem<Physics2DSystem>();
        world.AddSystem<UISystem>();
    }
    void TearDown() override { BackgroundFiller::BalanceRatio.reset(); }

    /// The gameplay camera: half-height 5 at (0, 0, -10), fitted by CameraAuto.
    Camera* MakeCamera() {
        GameObject* eye = GameObject::Create("Main Camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({0.0f, 0.0f, -10.0f});
        auto* camera = eye->AddComponent<Camera>();
        camera->orthographicSize = 5.0f;
        cameraAuto = eye->AddComponent<CameraAuto>();
        return camera;
    }
    BackgroundFiller* MakeBackground() {
        GameObject* back = GameObject::Create("Background");
        auto* sprite = back->AddComponent<SpriteRenderer>();
        sprite->drawMode = SpriteDrawMode::Sliced;
        return back->AddComponent<BackgroundFiller>();
    }
    Environment* MakeWalls() {
        return GameObject::Create("Environment")->AddComponent<Environment>();
    }
    /// A camera canvas authored to match the height (weight 1, or `weight`) at 1080 x 1920.
    CanvasAutoScale* MakeCanvas(float weight = 1.0f) {
        GameObject* go = GameObject::CreateUI("Canvas");
        go->AddComponent<Canvas>();
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080.0f, 1920.0f};
        scaler->matchWidthOrHeight = weight;
        return go->AddComponent<CanvasAutoScale>();
    }

    CameraAuto* cameraAuto = nullptr;
};

// One screen shape with its expected results. The viewport is in fractions of the screen, while
// halfExtents covers the whole screen height, including the bands above and below a letterboxed
// viewport. An empty balanceRatio means that the static must still be unset after the background
// exists, not that it should be 1.
struct ScreenCase {
    const char* name;
    int width, height;
    std::optional<float> balanceRatio;
    Rect viewport;
    Vector2 halfExtents;  // visible half-width and half-height, world units
    float matchWeight;    // after CanvasAutoScale (authored 1)
    float uiScale;        // screen pixels per canvas unit
};

class OnScreen : public FittingTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(OnScreen, FitsThePlayAreaAndTheInterface) {
    const ScreenCase& c = GetParam();
    Screen::SetSize(c.width, c.height);
    Camera* camera = MakeCamera();
    BackgroundFiller* background = MakeBackground();
    Environment* walls = MakeWalls();
    CanvasAutoScale* ui = MakeCanvas();
    world.StepFrames(1);

    // The balance ratio by which levels are shrunk.
    ASSERT_EQ(BackgroundFiller::BalanceRatio.has_value(), c.balanceRatio.has_value());
    if (c.balanceRatio) {
        EXPECT_NEAR(*BackgroundFiller::BalanceRatio, *c.balanceRatio, 1e-4f);
    }

    // The camera: a band centred vertically on screens taller than 1:2.
    EXPECT_FLOAT_EQ(cameraAuto->ratio, 0.5f);
    EXPECT_FLOAT_EQ(cameraAuto->ratio1, float(c.width) / float(c.height));
    EXPECT_EQ(cameraAuto->cameraGameplay.get(), camera);
    EXPECT_NEAR(camera->rect.x, c.viewport.x, 1e-5f);
    EXPECT_NEAR(camera->rect.y, c.viewport.y, 1e-5f);
    EXPECT_NEAR(camera->rect.width, c.viewport.width, 1e-5f);
    EXPECT_NEAR(camera->rect.height, c.viewport.height, 1e-5f);

    // The background covers the visible area exactly.
    EXPECT_NEAR(background->screenSize.x, c.halfExtents.x, 1e-3f);
    EXPECT_NEAR(background->screenSize.y, c.halfExtents.y, 1e-3f);
    const Vector2 size = background->spriteRenderer->size;
    EXPECT_NEAR(size.x, 2.0f * c.halfExtents.x, 1e-3f);
    EXPECT_NEAR(size.y, 2.0f * c.halfExtents.y, 1e-3f);

    // Four walls 0.2 thick just outside the visible edges, never wider than the designed field
    // (9:16 at half-height 5).
    const float w = std::min(c.halfExtents.x, 2.8125f);
    const float h = std::min(c.halfExtents.y, 5.0f);
    const std::vector<BoxCollider2D*> boxes = walls->gameObject()->GetComponents<BoxCollider2D>();
    ASSERT_EQ(boxes.size(), 4u);
    const Vector2 offsets[] = {{0, -0.1f - h}, {0, h + 0.1f}, {-0.1f - w, 0}, {w + 0.1f, 0}};
    const Vector2 sizes[] = {{2 * w, 0.2f}, {2 * w, 0.2f}, {0.2f, 2 * h}, {0.2f, 2 * h}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(boxes[i]->offset().x, offsets[i].x, 1e-3f) << "wall " << i;
        EXPECT_NEAR(boxes[i]->offset().y, offsets[i].y, 1e-3f) << "wall " << i;
        EXPECT_NEAR(boxes[i]->size().x, sizes[i].x, 1e-3f) << "wall " << i;
        EXPECT_NEAR(boxes[i]->size().y, sizes[i].y, 1e-3f) << "wall " << i;
        EXPECT_FALSE(boxes[i]->isTrigger());
    }

    // The interface: bound to the main camera, scaled by width on very tall screens.
    Canvas* canvas = ui->canvas.get();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode, RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->worldCamera.get(), camera);
    EXPECT_EQ(canvas->sortingLayerName, "UI");
    EXPECT_FLOAT_EQ(ui->scaler->matchWidthOrHeight, c.matchWeight);
    EXPECT_NEAR(canvas->scaleFactor(), c.uiScale, 1e-4f);
}

// The expected numbers follow from the aspect a = width / height. For 1080 x 2340, a = 0.461538:
// the balance ratio is a / 0.5625 = 0.820513, the viewport height is a / 0.5 = 0.923077, and the
// rest of the height is split equally above and below. The band is 1:2 and 5 units in half-height,
// so the half-width is 2.5, and the full screen reaches 5 / 0.923077 = 5.4167. The 1:2 case marks
// the boundary, where the balance ratio is already set but the viewport and weight are still
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Fitting, OnScreen,
    ::testing::Values(
        // 9:16, the design shape: nothing changes.
        ScreenCase{
            "Screen1080x1920", 1080, 1920, std::nullopt, {0, 0, 1, 1}, {2.8125f, 5.0f}, 1.0f, 1.0f},
        // 9:19.5: levels shrink, the camera is letterboxed, the interface follows the width.
        ScreenCase{"Screen1080x2340",
                   1080,
                   2340,
                   0.820513f,
                   {0, (1 - 0.923077f) / 2, 1, 0.923077f},
                   {2.5f, 5.0f / 0.923077f},
                   0.0f,
                   1.0f},
        // exactly 1:2: full viewport and the authored weight.
        ScreenCase{
            "Screen1080x2160", 1080, 2160, 0.888889f, {0, 0, 1, 1}, {2.5f, 5.0f}, 1.0f, 1.125f},
        // 0.45: a band of height 0.9 from y 0.05.
        ScreenCase{"Screen1080x2400",
                   1080,
                   2400,
                   0.8f,
                   {0, 0.05f, 1, 0.9f},
                   {2.5f, 5.0f / 0.9f},
                   0.0f,
                   1.0f}),
    [](const auto& p) { return std::string(p.param.name); });

// The game's canvases are authored to follow the width; on a screen wider than the design the
// interface follows the height, as the level does, so its header takes no more of the screen
// than on the design shape.
TEST_F(FittingTest, TheInterfaceFollowsTheHeightOnWideScreens) {
    struct Case {
        int width, height;
        float matchWeight;
        float uiScale;
    };
    const Case cases[] = {
        {1536, 2048, 1.0f, 2048.0f / 1920.0f},  // 3:4, a tablet
        {1200, 1600, 1.0f, 1600.0f / 1920.0f},  // 3:4, smaller
        {1080, 1920, 0.0f, 1.0f},               // the design shape keeps the authored weight
        {540, 960, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        MakeCamera();
        CanvasAutoScale* ui = MakeCanvas(0.0f);
        world.StepFrames(1);
        EXPECT_FLOAT_EQ(ui->scaler->matchWidthOrHeight, c.matchWeight)
            << c.width << "x" << c.height;
        EXPECT_NEAR(ui->canvas->scaleFactor(), c.uiScale, 1e-4f) << c.width << "x" << c.height;
    }
}

// A desktop window resized after the fitting: the camera keeps the fitted view whole in the
// largest band of its shape, with bars above and below or at the sides, and the interface bound
// to it follows at once. Back at the fitted size the view is as fitted.
TEST_F(FittingTest, AResizeKeepsTheFittedViewWholeInALetterbox) {
    struct Case {
        int fitW, fitH, toW, toH;
        Rect viewport;
    };
    const Case cases[] = {
        {540,
         960,
         360,
         960,
         {0, (1 - 0.666667f) / 2, 1, 0.666667f}},                // narrower: bars above, below
        {540, 960, 900, 600, {(1 - 0.375f) / 2, 0, 0.375f, 1}},  // wider: bars at the sides
        {1080, 2400, 1080, 2160, {0, 0, 1, 1}},  // the fitted 1:2 band now fills the screen
        {1080, 2400, 1080, 2400, {0, 0.05f, 1, 0.9f}},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.fitW, c.fitH);
        Camera* camera = MakeCamera();
        CanvasAutoScale* ui = MakeCanvas(0.0f);
        world.StepFrames(1);
        Screen::SetSize(c.toW, c.toH);
        world.StepFrames(1);
        const std::string name = std::to_string(c.fitW) + "x" + std::to_string(c.fitH) + " to " +
                                 std::to_string(c.toW) + "x" + std::to_string(c.toH);
        EXPECT_NEAR(camera->rect.x, c.viewport.x, 1e-5f) << name;
        EXPECT_NEAR(camera->rect.y, c.viewport.y, 1e-5f) << name;
        EXPECT_NEAR(camera->rect.width, c.viewport.width, 1e-5f) << name;
        EXPECT_NEAR(camera->rect.height, c.viewport.height, 1e-5f) << name;
        EXPECT_EQ(ui->canvas->pixelRect().width, camera->pixelRect().width) << name;
        EXPECT_EQ(ui->canvas->pixelRect().height, camera->pixelRect().height) << name;
        Destroy(camera->gameObject());
        Destroy(ui->gameObject());
        world.StepFrames(1);
    }
}

// The next level is fitted to the screen as it is then: the whole screen for the camera, the
// ratio afresh (empty on a screen that has become wider than 9:16) and the interface's weight.
TEST_F(FittingTest, ARefitFitsTheScreenAsItIsNow) {
    Screen::SetSize(1080, 2400);
    Camera* camera = MakeCamera();
    MakeBackground();
    CanvasAutoScale* ui = MakeCanvas(0.0f);
    world.StepFrames(1);
    ASSERT_TRUE(BackgroundFiller::BalanceRatio.has_value());
    Screen::SetSize(900, 600);
    world.StepFrames(1);
    EXPECT_LT(camera->rect.width, 1.0f) << "letterboxed until the next level";
    RefitScreen();
    world.StepFrames(1);
    EXPECT_EQ(camera->rect, (Rect{0, 0, 1, 1}));
    EXPECT_FALSE(BackgroundFiller::BalanceRatio.has_value());
    EXPECT_FLOAT_EQ(ui->scaler->matchWidthOrHeight, 1.0f) << "a wide screen follows the height";
    Screen::SetSize(1080, 2340);
    RefitScreen();
    ASSERT_TRUE(BackgroundFiller::BalanceRatio.has_value());
    EXPECT_NEAR(*BackgroundFiller::BalanceRatio, 0.820513f, 1e-4f);
    EXPECT_NEAR(camera->rect.height, 0.923077f, 1e-5f);
    EXPECT_FLOAT_EQ(ui->scaler->matchWidthOrHeight, 0.0f);
}

// A level is designed on a 9:16 field; shrunk to a tall screen's width, or shown on a wide
// screen, its walls stay where the design put them in its own units, so it plays the same.
TEST_F(FittingTest, TheWallsOfAScaledLevelStayOnTheDesignedField) {
    struct Case {
        int width, height;
        float levelScale;
    };
    const Case cases[] = {{1080, 2340, 0.820513f}, {1080, 2400, 0.8f}, {1536, 2048, 1.0f}};
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        MakeCamera();
        GameObject* level = GameObject::Create("Level");
        Environment* walls =
            GameObject::Create("Walls", level->transform())->AddComponent<Environment>();
        level->transform()->setLocalScale({c.levelScale, c.levelScale, 0.0f});
        world.StepFrames(1);
        EXPECT_NEAR(walls->screenSize.x, 2.8125f, 1e-3f) << c.width << "x" << c.height;
        EXPECT_NEAR(walls->screenSize.y, 5.0f, 1e-3f) << c.width << "x" << c.height;
        const std::vector<BoxCollider2D*> boxes =
            walls->gameObject()->GetComponents<BoxCollider2D>();
        ASSERT_EQ(boxes.size(), 4u);
        EXPECT_NEAR(boxes[3]->offset().x, 2.8125f + 0.1f, 1e-3f) << "the right wall";
        EXPECT_NEAR(boxes[0]->offset().y, -5.1f, 1e-3f) << "the floor";
    }
}

// A level's gravity is scaled with it: in its own units it falls as on the design screen.
TEST_F(FittingTest, ALevelPlaysAtItsScaleWithGravityScaledToo) {
    GameObject* level = GameObject::Create("Level");
    ApplyLevelScale(*level, 0.8f);
    EXPECT_EQ(level->transform()->localScale(), (Vector3{0.8f, 0.8f, 0.0f}));
    EXPECT_NEAR(Physics2D::gravity().y, -9.81f * 0.8f, 1e-4f);
    ApplyLevelScale(*GameObject::Create("Next"), std::nullopt);
    EXPECT_NEAR(Physics2D::gravity().y, -9.81f, 1e-4f);
}

// The ratio outlives both a later background on a 9:16 screen, which writes nothing, and the
// background that set it. Code reading it must therefore not take a value as proof that the
// current screen is tall.
TEST_F(FittingTest, AWiderScreenLeavesAnEarlierBalanceRatio) {
    Screen::SetSize(1080, 2340);
    MakeCamera();
    GameObject* first = MakeBackground()->gameObject();
    ASSERT_TRUE(BackgroundFiller::BalanceRatio.has_value());
    Screen::SetSize(1080, 1920);
    MakeBackground();
    ASSERT_TRUE(BackgroundFiller::BalanceRatio.has_value());
    EXPECT_NEAR(*BackgroundFiller::BalanceRatio, 0.820513f, 1e-4f);
    // The frame after Destroy lets the object's teardown run before the ratio is read once more.
    Destroy(first);
    world.StepFrames(1);
    EXPECT_TRUE(BackgroundFiller::BalanceRatio.has_value()) << "never cleared";
}

struct ThrowCase {
    const char* name;
    Vector2 velocity;  // metres per second
};

class HardThrow : public FittingTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(HardThrow, TheWallsKeepTheObjectOnScreen) {
    Screen::SetSize(1080, 1920);
    MakeCamera();
    Environment* walls = MakeWalls();
    // Read before any frame is stepped, so Environment must have measured the screen by the time
    // AddComponent returns. The camera has to exist by then.
    const Vector2 edge = walls->screenSize;

    GameObject* ball = GameObject::Create("Ball");
    auto* body = ball->AddComponent<Rigidbody2D>();
    auto* shape = ball->AddComponent<CircleCollider2D>();
    shape->setRadius(0.2f);
    shape->setBounciness(0.6f);
    body->setVelocity(GetParam().velocity);
    world.StepFrames(1);

    float reach = 0.0f;  // how close to an edge it came, in units of the half-extent
    for (int frame = 0; frame < 180; ++frame) {
        world.StepFrames(1);
        const Vector2 p = ball->transform()->position().xy();
        // The ball's centre is tested, not its rim, and in every frame of the loop, so an escape
        // is caught even if the ball comes back later. ASSERT stops at the first bad frame and
        // names it.
        ASSERT_LE(std::fabs(p.x), edge.x) << "frame " << frame;
        ASSERT_LE(std::fabs(p.y), edge.y) << "frame " << frame;
        reach = std::max({reach, std::fabs(p.x) / edge.x, std::fabs(p.y) / edge.y});
    }
    // Guards against a ball that passes by hardly moving. With radius 0.2 the centre can touch a
    // side wall at 2.6125 / 2.8125 = 0.93 of the half-width, or the top and bottom at 4.8 / 5 =
    // 0.96, so 0.9 demands a real approach while staying below both.
    EXPECT_GT(reach, 0.9f) << "it did reach the edge";
}

INSTANTIATE_TEST_SUITE_P(Fitting, HardThrow,
                         ::testing::Values(ThrowCase{"Right", {80.0f, 0.0f}},
                                           ThrowCase{"Left", {-80.0f, 5.0f}},
                                           ThrowCase{"Up", {0.0f, 80.0f}},
                                           ThrowCase{"Down", {3.0f, -80.0f}},
                                           ThrowCase{"IntoACorner", {60.0f, -60.0f}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FittingTest, ContentNamesTheFittingComponentsAndTheirFields) {
    Screen::SetSize(1080, 2400);
    // The type names in the JSON can only be resolved once they are registered, so the three calls
    // come before the content is used.
    RegisterRenderTypes();
    RegisterUITypes();
    RegisterFittingTypes();
    auto scene = Template::Parse(R"({
      "name": "Fitted",
      "children": [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera"},
                        {"type": "CameraAuto", "referWidth": 600, "referHeight": 1000}]},
        {"name": "Background", "components": [{"type": "SpriteRenderer"},
                                              {"type": "BackgroundFiller"}]},
        {"name": "Environment", "components": [{"type": "Environment"}]},
        {"name": "Canvas", "rect": {}, "components": [
            {"type": "Canvas"}, {"type": "CanvasScaler", "matchWidthOrHeight": 1},
            {"type": "CanvasAutoScale", "scaler": {"path": "Canvas"}, "canvas": {"path": "Canvas"}}]}
      ]
    })",
                                 "fitted");
    // No frame is stepped after this, so the checks below see what instantiation alone leaves. The
    // camera is the first child, ahead of the objects that measure it.
    GameObject* root = Instantiate(*scene);
    auto* fit = root->transform()->Find("Main Camera")->GetComponent<CameraAuto>();
    ASSERT_NE(fit, nullptr);
    // The content's 600 / 1000 replaces the 0.5 seen in the other tests, which shows that both
    // fields were read. The screen's 0.45 then gives a band of 0.45 / 0.6 = 0.75.
    EXPECT_FLOAT_EQ(fit->ratio, 0.6f);
    EXPECT_NEAR(fit->cameraGameplay->rect.height, 0.45f / 0.6f, 1e-5f);
    EXPECT_TRUE(BackgroundFiller::BalanceRatio.has_value());
    EXPECT_EQ(
        root->transform()->Find("Environment")->gameObject()->GetComponents<BoxCollider2D>().size(),
        4u);
    auto* scale = root->transform()->Find("Canvas")->GetComponent<CanvasAutoScale>();
    // The authored weight of 1 becomes 0 on this 0.45 screen, and it is read through the scaler
    // reference that the content gives as a path.
    EXPECT_FLOAT_EQ(scale->scaler->matchWidthOrHeight, 0.0f);
}

}  // namespace
}  // namespace tug
