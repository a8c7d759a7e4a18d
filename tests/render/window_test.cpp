// The real window under X: a known scene drawn through the SDL backend, read back and saved.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/game_object.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_render_device.h"
#include "engine/render/shape_builder.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/test_world.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

// The X11 client libraries keep a few process-lifetime allocations that are not ours. SDL loads
// them with dlopen and unloads them again, which would leave the leak checker unable to name
// them, so the window tests pin them in memory first (see PinWindowSystemLibraries).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its plain C name, hence the extern "C" linkage. Each line
    // of the string is one rule, and a leak is ignored when a frame of its allocation stack
    // matches the pattern. Adjacent literals join, so a rule may be split across two of them.
    return "leak:libX11\nleak:libxcb\nleak:libXext\nleak:libXi\nleak:libXrandr\nleak:"
           "libXcursor\nleak:libXfixes\nleak:libXss\nleak:libxkbcommon\nleak:libSDL2\nleak:"
           "libdbus\nleak:libfontconfig\nleak:swrast_dri\nleak:libGLX_mesa\nleak:libLLVM\nleak:"
           "libdrm\n";
}

namespace tug {
namespace {

constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color32 kRed{255, 0, 0, 255};

// Gives each test a new window and a device created from it. Tests can use both pointers
// unchecked, because a SetUp that skips or fails fatally keeps the test body from running.
class WindowTest : public testing::DisplayTest<> {
  protected:
    static void SetUpTestSuite() {
        // Pinning comes before the first window is opened, so the libraries stay mapped when SDL
        // closes them. This static function hides the base's, which therefore has to be called by
        // hand or no display would be started here.
        testing::PinWindowSystemLibraries();
        DisplayTest::SetUpTestSuite();
    }

    void SetUp() override {
        DisplayTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this check the code below would go on to open a window with no display.
        if (!HaveDisplay()) return;
        WindowOptions options;  // 540 x 960, "Tug"
        window = Window::Create(options);
        ASSERT_NE(window, nullptr);
        // Software drawing gives exact pixels; TUG_TEST_ACCELERATED=1 tries the GPU renderer.
        const bool accelerated = std::getenv("TUG_TEST_ACCELERATED") != nullptr;
        device = SdlRenderDevice::Create(*window, {.software = !accelerated, .vsync = false});
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override {
        // The device draws into the window and so goes first. TearDown also runs after a skipped
        // or failed SetUp, when either pointer may still be null; reset() accepts that.
        device.reset();
        window.reset();
    }

    /// Blue background; a red rounded rectangle (200 x 200 px at 170, 380, corner radius 40);
    /// a 2 x 2 texture drawn over 100 x 100 px at (20, 800) with y up, as cameras draw, and
    /// mirrored at (420, 800); "Tug" in bold at (20, 20).
    static void DrawScene(RenderDevice& target, TextureId texture, GeometryBatch& batch) {
        // Begins a frame but leaves it open: the caller reads pixels if it wants them and then
        // calls EndFrame.
        target.BeginFrame(kBlue);
        batch.Clear();
        ShapeBuilder shapes(batch);
        shapes.RoundedRectangle({170, 380, 200, 200}, 40, kRed);
        target.DrawBatch(batch);

        batch.Clear();
        float h = static_cast<float>(target.height());
        // Maps y to h - y, the scaling being applied first. With h = 960 the rectangle below spans
        // y 60 to 160, which lands on pixel rows 900 up to 800.
        shapes.SetTransform(Affine2::Translation({0, h}) * Affine2::Scaling({1, -1}));
        shapes.Rectangle({20, h - 900, 100, 100}, {255, 255, 255, 255});
        // The same texture mirrored left to right at (420, 800).
        shapes.TexturedRectangle({420, h - 900, 100, 100}, {1, 0, -1, 1}, {255, 255, 255, 255});
        target.DrawBatch(batch, texture);
        target.DrawText("Tug", {20, 20}, 48, Color::white(), FontStyle::Bold);
    }

    static TextureId Checker(RenderDevice& target) {
        // Top row: red, green; bottom row: black, white.
        const std::uint8_t pixels[16] = {255, 0, 0, 255, 0,   255, 0,   255,
                                         0,   0, 0, 255, 255, 255, 255, 255};
        // The id belongs to the device that made it, so a scene drawn on two devices needs one
        // checker from each.
        return target.CreateTexture(2, 2, pixels);
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<SdlRenderDevice> device;
};

TEST_F(WindowTest, OpensAPortraitWindowAndReportsItsDrawableSize) {
    EXPECT_FALSE(window->headless());
    EXPECT_EQ(window->width(), 540);
    EXPECT_EQ(window->height(), 960);
    // Compared with the drawable size, not the window size: on a high-density display the two can
    // differ, and drawing is in drawable pixels.
    EXPECT_EQ(device->width(), window->drawableWidth());
    EXPECT_EQ(device->height(), window->drawableHeight());
    EXPECT_EQ(Screen::width(), window->drawableWidth());
    EXPECT_STREQ(SDL_GetWindowTitle(window->sdlWindow()), "Tug");
}

TEST_F(WindowTest, KnownSceneReadsBackAtKnownPixelsAndInTheScreenshot) {
    // The probes are absolute pixel positions, so a window of another size ends the test here
    // instead of failing at each probe.
    ASSERT_EQ(device->width(), 540);
    ASSERT_EQ(device->height(), 960);
    TextureId checker = Checker(*device);
    ASSERT_NE(checker, 0u);
    GeometryBatch batch;
    DrawScene(*device, checker, batch);
    Image image;
    // Both reads happen before EndFrame, since SDL does not promise the contents of the back
    // buffer once a frame has been presented.
    ASSERT_TRUE(device->ReadPixels(image));
    // The process id keeps test programs that run at the same time from overwriting each other's
    // file.
    auto path = std::filesystem::temp_directory_path() /
                ("tug_window_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(device->SaveScreenshot(path.string()));
    device->EndFrame();

    Image saved;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(path.string(), saved, error)) << error;
    if (std::getenv("TUG_KEEP_SHOT") == nullptr) std::filesystem::remove(path);

    const Color32 blue{0, 0, 255, 255};
    const Color32 red{255, 0, 0, 255};
    struct Probe {
        const char* what;
        int x;
        int y;
        Color32 expected;
    };
    // The corner probe (173, 383) is 37 px from the arc's centre (210, 420) on each axis, about 52
    // px away and so outside radius 40. The texture probes lie between the box edge and the
    // nearest texel centre, such as x = 30 against 45, where filtering has next to nothing to
    // blend.
    const Probe probes[] = {
        {"background top-left", 5, 5, blue},
        {"background bottom-right", 535, 955, blue},
        {"centre of the rounded rectangle", 270, 480, red},
        {"middle of its left edge", 172, 480, red},
        {"middle of its top edge", 270, 382, red},
        {"inside its bounding box, outside the round corner", 173, 383, blue},
        {"just outside its right edge", 372, 480, blue},
        {"texture top-left cell", 30, 810, {255, 0, 0, 255}},
        {"texture top-right cell", 110, 810, {0, 255, 0, 255}},
        {"texture bottom-left cell", 30, 890, {0, 0, 0, 255}},
        {"texture bottom-right cell", 110, 890, {255, 255, 255, 255}},
        {"mirrored texture top-left cell", 430, 810, {0, 255, 0, 255}},
        {"mirrored texture bottom-right cell", 510, 890, {0, 0, 0, 255}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        Color32 got = image.At(p.x, p.y);
        // Linear filtering may blend a texel's edge a little.
        EXPECT_NEAR(got.r, p.expected.r, 8);
        EXPECT_NEAR(got.g, p.expected.g, 8);
        EXPECT_NEAR(got.b, p.expected.b, 8);
        EXPECT_EQ(saved.At(p.x, p.y), got);
    }
    // The text put light pixels in its box and nowhere else near it.
    Vector2 size = device->MeasureText("Tug", 48, FontStyle::Bold);
    int light = 0;
    for (int y = 20; y < 20 + static_cast<int>(size.y); ++y) {
        // The blue background has no red, so a red channel above 200 picks out the white glyphs.
        // Each true comparison adds one.
        for (int x = 20; x < 20 + static_cast<int>(size.x); ++x) light += image.At(x, y).r > 200;
    }
    EXPECT_GT(light, 100);
    EXPECT_EQ(image.At(20 + static_cast<int>(size.x) + 10, 40), blue);
}

TEST_F(WindowTest, BothBackendsCountTheSameScene) {
    NullRenderDevice null(device->width(), device->height());
    GeometryBatch batch;
    DrawScene(*device, Checker(*device), batch);
    device->EndFrame();
    DrawScene(null, Checker(null), batch);
    null.EndFrame();
    EXPECT_EQ(device->lastFrameStats(), null.lastFrameStats());
    // Two batches and one text.
    EXPECT_EQ(device->lastFrameStats().drawCalls, 3);
}

TEST_F(WindowTest, ViewportClipsWithoutMovingTheOrigin) {
    device->BeginFrame(kBlue);
    device->SetViewport({0, 0, 270, 960});
    // Clear is confined to the viewport as well: the probe at (300, 50) still shows the blue of
    // BeginFrame, while (50, 50) is green.
    device->Clear(Color{0.0f, 1.0f, 0.0f, 1.0f});
    GeometryBatch batch;
    // Spans x 100 to 440 and so crosses the viewport's right edge at 270. The temporary builder
    // may go at once, as the geometry stays in the batch.
    ShapeBuilder(batch).Rectangle({100, 100, 340, 100}, kRed);
    device->DrawBatch(batch);
    Image image;
    ASSERT_TRUE(device->ReadPixels(image));
    device->EndFrame();
    EXPECT_EQ(image.At(150, 150), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(image.At(50, 50), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(image.At(300, 150), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(image.At(300, 50), (Color32{0, 0, 255, 255}));
}

TEST_F(WindowTest, CloseQuitsOnceAndF11TogglesFullscreen) {
    std::vector<PlatformEvent> events;
    window->PollEvents(events);  // whatever the window system sent on opening

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(window->sdlWindow());
    SDL_PushEvent(&close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Waiting must not swallow the events, because the poll that follows still has to deliver the
    // quit.
    EXPECT_TRUE(window->WaitEvents(1000));
    window->PollEvents(events);
    // Closing the window and SDL_QUIT both ask to quit, and the two together must reach the game
    // as a single event.
    int quits = 0;
    for (const PlatformEvent& e : events) quits += e.type == PlatformEventType::Quit;
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(window->quitRequested());

    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    f11.key.windowID = close.window.windowID;
    SDL_PushEvent(&f11);
    window->PollEvents(events);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_TRUE(Screen::fullScreen());
    window->SetFullscreen(false);
    EXPECT_FALSE(window->fullscreen());
}

TEST_F(WindowTest, SceneOfComponentsDrawsAtKnownPixels) {
    ASSERT_EQ(device->height(), 960);
    Screen::SetSize(device->width(), device->height());
    TestWorld world;
    RenderSystem& system = world.AddSystem<RenderSystem>(*device);

    // 10 world units over 960 px: 96 px per unit; world (x, y) is pixel (270 + 96x, 480 - 96y).
    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0, 0, -10});
    eye->AddComponent<Camera>()->backgroundColor = kBlue;

    GameObject* block = GameObject::Create("Block");
    // Scaled by two, a shape one unit wide covers 192 px, x 174 to 366 and y 384 to 576. Its
    // corner radius becomes 0.25 * 2 * 96 = 48 px, which leaves the probe at (176, 386) outside
    // the arc.
    block->transform()->setLocalScale({2, 2, 1});
    auto* blockSprite = block->AddComponent<SpriteRenderer>();
    blockSprite->sprite = Sprite::Shape(SpriteShape::RoundedRectangle, 0.25f);
    blockSprite->color = {1, 0, 0, 1};

    GameObject* rope = GameObject::Create("Rope");
    auto* line = rope->AddComponent<LineRenderer>();
    // World y -3 is row 480 + 288 = 768. A width of 0.2 is 19.2 px, so the line ends near row 778
    // and the probe at 790 misses it.
    line->SetPositions({{-2, -3, 0}, {2, -3, 0}});
    line->setWidth(0.2f);
    line->setColor({0, 1, 0, 1});

    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->setPosition({0, 3, 0});
    auto* ballSprite = ball->AddComponent<SpriteRenderer>();
    ballSprite->sprite = Sprite::Shape(SpriteShape::Circle);
    ballSprite->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    GameObject* frame = GameObject::Create("Window");
    // The mask covers world x 0 to 1, pixels 270 to 366, and the ball pixels 222 to 318. They
    // share 270 to 318, so 300 shows the ball and 240 does not.
    frame->transform()->setPosition({0.5f, 3, 0});
    frame->AddComponent<SpriteMask>()->sprite = Sprite::Shape(SpriteShape::Rectangle);

    auto path = std::filesystem::temp_directory_path() /
                ("tug_scene_shot_" + std::to_string(::getpid()) + ".png");
    // Requested before the step, because the file is written while that frame is being drawn.
    device->RequestScreenshot(path.string());
    device->SetKeepLastFrame(true);
    world.StepFrames(1);
    Image image;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(path.string(), image, error)) << error;
    if (std::getenv("TUG_KEEP_SHOT") == nullptr) std::filesystem::remove(path);
    // Between frames, a screenshot is the frame last presented.
    ASSERT_TRUE(device->SaveScreenshot(path.string()));
    Image between;
    ASSERT_TRUE(testing::ReadPngFile(path.string(), between, error)) << error;
    std::filesystem::remove(path);
    EXPECT_EQ(between.pixels, image.pixels);

    const Color32 blue{0, 0, 255, 255};
    struct Probe {
        const char* what;
        int x;
        int y;
        Color32 expected;
    };
    const Probe probes[] = {
        {"background", 20, 900, blue},
        {"block centre", 270, 480, {255, 0, 0, 255}},
        {"block left edge", 180, 480, {255, 0, 0, 255}},
        {"outside the block's round corner", 176, 386, blue},
        {"line", 270, 768, {0, 255, 0, 255}},
        {"beside the line", 270, 790, blue},
        {"ball half inside the mask", 300, 192, {255, 255, 255, 255}},
        {"ball half outside the mask", 240, 192, blue},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(image.At(p.x, p.y), p.expected);
    }

    // The headless backend counts the same frame the same way.
    NullRenderDevice null(device->width(), device->height());
    // This second system draws the objects that are still alive in the world, so both devices are
    // given the same scene.
    RenderSystem headless(null);
    headless.RenderFrame();
    EXPECT_EQ(null.lastFrameStats(), device->lastFrameStats());
    // Block, rope and ball; the mask shapes the ball but is not itself in the draw order.
    EXPECT_EQ(system.lastDrawOrder().size(), 3u);
}

}  // namespace
}  // namespace tug
