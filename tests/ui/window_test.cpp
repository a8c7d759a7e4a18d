// The UI in a real window under X: a small canvas with a button, a label, a faded panel over a
// world sprite, a half-filled bar and a masked view, drawn by the render system (cameras, then
// the UI's pass) through the SDL backend and checked at known pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/input/input_system.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_render_device.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/test_world.h"
#include "engine/ui/ui.h"
#include "tests/render/colour_check.h"
#include "tests/render/xvfb_display.h"

// The X11 client libraries keep process-lifetime allocations that are not ours (see
// tests/render/window_test.cpp); they are pinned in memory so the leak checker can name them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libXext\nleak:libXi\nleak:libXrandr\nleak:"
           "libXcursor\nleak:libXfixes\nleak:libXss\nleak:libxkbcommon\nleak:libSDL2\nleak:"
           "libdbus\nleak:libfontconfig\nleak:swrast_dri\nleak:libGLX_mesa\nleak:libLLVM\nleak:"
           "libdrm\n";
}

namespace tug {
namespace {

constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};

class UIWindowTest : public testing::DisplayTest<> {
  protected:
    static void SetUpTestSuite() {
        testing::PinWindowSystemLibraries();
        DisplayTest::SetUpTestSuite();
    }
    void SetUp() override {
        DisplayTest::SetUp();
        if (!HaveDisplay()) return;
        window = Window::Create({});  // 540 x 960
        ASSERT_NE(window, nullptr);
        device = SdlRenderDevice::Create(*window, {.software = true, .vsync = false});
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->width(), 540);
        ASSERT_EQ(device->height(), 960);
        device->SetKeepLastFrame(true);
        world = std::make_unique<TestWorld>();
        input = &world->AddSystem<InputSystem>();
        world->AddSystem<RenderSystem>(*device);
        ui = &world->AddSystem<UISystem>();  // takes the render system's device
        // 10 world units over 960 px: world (x, y) is pixel (270 + 96x, 480 - 96y).
        GameObject* eye = GameObject::Create("Main Camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({0, 0, -10});
        eye->AddComponent<Camera>()->backgroundColor = kBlue;
    }

    void TearDown() override {
        world.reset();
        device.reset();
        window.reset();
    }

    /// Runs a frame and reads back what it presented.
    Image Shot() {
        world->StepFrames(1);
        Image image;
        EXPECT_TRUE(device->ReadPixels(image));
        return image;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<SdlRenderDevice> device;
    std::unique_ptr<TestWorld> world;
    InputSystem* input = nullptr;
    UISystem* ui = nullptr;
};

RectTransform* Node(Transform* parent, const char* name, Vector2 at, Vector2 size) {
    GameObject* go = GameObject::CreateUI(name, parent);
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->anchoredPosition = at;
    rt->sizeDelta = size;
    return rt;
}

UI::Image* Fill(RectTransform* rt, Color color) {
    auto* image = rt->gameObject()->AddComponent<UI::Image>();
    image->color = color;
    return image;
}

bool Near(Color32 got, Color32 want, int tolerance = 6) {
    return testing::ColourNear(got, want, tolerance);
}

TEST_F(UIWindowTest, ACanvasWithAButtonAndALabelDrawsAtKnownPixels) {
    // Authored for 1080 x 1920: everything is drawn at half size in the 540 x 960 window.
    GameObject* root = GameObject::CreateUI("Canvas");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};

    // A green rounded button of 400 x 200 units in the middle with a white bold "OK".
    RectTransform* buttonRect = Node(root->transform(), "Button", {0, 0}, {400, 200});
    UI::Image* buttonImage = Fill(buttonRect, {0.0f, 200.0f / 255.0f, 0.0f, 1.0f});
    buttonImage->sprite = Sprite::Shape(SpriteShape::RoundedRectangle, 0.4f);  // 40-unit corners
    auto* button = buttonRect->gameObject()->AddComponent<Button>();
    button->colors.fadeDuration = 0.0f;
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });
    RectTransform* labelRect = Node(buttonRect, "Label", {0, 0}, {0, 0});
    labelRect->anchorMin = {0, 0};
    labelRect->anchorMax = {1, 1};
    auto* label = labelRect->gameObject()->AddComponent<Text>();
    label->setText("OK");
    label->fontSize = 96;
    label->bold = true;
    label->color = Color::white();
    label->alignment = TextAnchor::MiddleCenter;
    label->raycastTarget = false;

    // A green world sprite, 240 x 120 px around (270, 180), under ...
    GameObject* field = GameObject::Create("Field");
    field->transform()->setPosition({0.0f, 3.125f, 0.0f});
    auto* sprite = field->AddComponent<SpriteRenderer>();
    sprite->sprite = Sprite::Shape(SpriteShape::Rectangle);
    sprite->drawMode = SpriteDrawMode::Sliced;
    sprite->size = {2.5f, 1.25f};
    sprite->color = {0, 1, 0, 1};
    // ... a red panel faded to half by its group, 600 units above the middle (200 x 100 px).
    RectTransform* panel = Node(root->transform(), "Panel", {0, 600}, {400, 200});
    Fill(panel, {1, 0, 0, 1});
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;

    // A white bar filled to half from the left, 600 units below the middle.
    UI::Image* bar = Fill(Node(root->transform(), "Bar", {0, -600}, {400, 200}), Color::white());
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.5f;

    // A 200 x 200 view on the left clipping a tall yellow child.
    RectTransform* view = Node(root->transform(), "View", {-350, 0}, {200, 200});
    view->gameObject()->AddComponent<RectMask2D>();
    Fill(Node(view, "Tall", {0, 0}, {200, 600}), {1, 1, 0, 1});

    // A circle filled a quarter, clockwise from the top: its upper-right quarter.
    UI::Image* dial = Fill(Node(root->transform(), "Dial", {350, 0}, {200, 200}), {1, 1, 1, 1});
    dial->sprite = Sprite::Shape(SpriteShape::Circle);
    dial->type = ImageType::Filled;
    dial->fillMethod = FillMethod::Radial360;
    dial->fillOrigin = 2;
    dial->fillAmount = 0.25f;

    // A 2 x 2 picture on a raw image: red, green over black, white.
    Image checker;
    checker.Resize(2, 2);
    const std::uint8_t cells[16] = {255, 0, 0, 255, 0,   255, 0,   255,
                                    0,   0, 0, 255, 255, 255, 255, 255};
    std::copy(std::begin(cells), std::end(cells), checker.pixels.begin());
    auto* raw = Node(root->transform(), "Picture", {350, -600}, {200, 200})
                    ->gameObject()
                    ->AddComponent<RawImage>();
    raw->texture = std::make_shared<const Image>(checker);

    const Image shot = Shot();
    EXPECT_TRUE(ui->attached());
    const Color32 blue{0, 0, 255, 255};
    const Color32 green{0, 200, 0, 255};
    struct Probe {
        const char* what;
        int x;
        int y;
        Color32 expected;
    };
    const Probe probes[] = {
        {"background", 10, 10, blue},
        {"button, left of the label", 190, 480, green},
        {"button, near its top edge", 270, 433, green},
        {"outside the button's round corner", 171, 431, blue},
        {"just right of the button", 373, 480, blue},
        {"half-faded panel over the sprite", 270, 180, {128, 128, 0, 255}},
        {"sprite beside the panel", 160, 180, {0, 255, 0, 255}},
        {"filled half of the bar", 200, 780, {255, 255, 255, 255}},
        {"empty half of the bar", 340, 780, blue},
        {"masked child inside the view", 95, 480, {255, 255, 0, 255}},
        {"masked child cut above the view", 95, 420, blue},
        {"masked child cut below the view", 95, 540, blue},
        {"filled quarter of the dial", 470, 455, {255, 255, 255, 255}},
        {"empty upper-left quarter of the dial", 420, 455, blue},
        {"empty lower-right quarter of the dial", 470, 505, blue},
        {"picture top-left cell", 420, 755, {255, 0, 0, 255}},
        {"picture top-right cell", 470, 755, {0, 255, 0, 255}},
        {"picture bottom-right cell", 470, 805, {255, 255, 255, 255}},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(Near(shot.At(p.x, p.y), p.expected))
            << p.what << " at (" << p.x << ", " << p.y << "): got " << int(shot.At(p.x, p.y).r)
            << ", " << int(shot.At(p.x, p.y).g) << ", " << int(shot.At(p.x, p.y).b);
    }
    // The label put white pixels in the middle of the button and nowhere near its edges.
    int white = 0;
    for (int y = 455; y < 505; ++y) {
        for (int x = 235; x < 305; ++x) white += Near(shot.At(x, y), {255, 255, 255, 255}, 40);
    }
    EXPECT_GT(white, 150);

    // Pressed, the button shows its pressed tint; released over it, it clicks.
    input->source().Press(270, 480);
    const Image pressed = Shot();
    const int tinted = static_cast<int>(std::lround(200 * button->colors.pressedColor.g));
    EXPECT_TRUE(Near(pressed.At(190, 480), {0, static_cast<std::uint8_t>(tinted), 0, 255}))
        << int(pressed.At(190, 480).g);
    input->source().Release();
    world->StepFrames(1);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tug
