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
#include "tests/render/colour_check.h"
#include "tests/render/known_scene.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

// The X11 client libraries keep a few process-lifetime allocations that are not ours. SDL loads
// them with dlopen and unloads them again, which would leave the leak checker unable to name
// them, so the window tests pin them in memory first (see PinWindowSystemLibraries).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its plain name, hence extern "C", and reads one rule
    // per newline. A leak is dropped when a frame of its allocation stack has a matching function,
    // source file or module name, so a name added here also hides leaks of our own allocated
    // through that library.
    return "leak:libX11\nleak:libxcb\nleak:libXext\nleak:libXi\nleak:libXrandr\nleak:"
           "libXcursor\nleak:libXfixes\nleak:libXss\nleak:libxkbcommon\nleak:libSDL2\nleak:"
           "libdbus\nleak:libfontconfig\nleak:swrast_dri\nleak:libGLX_mesa\nleak:libLLVM\nleak:"
           "libdrm\n";
}

namespace tug {
namespace {

constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color32 kRed{255, 0, 0, 255};

// Gives each test a fresh window with an SDL device on it, while the display is shared by the
// suite. When SetUp skips or fails, googletest does not run the test body, so tests can use both
// pointers without checking them.
class WindowTest : public testing::DisplayTest<> {
  protected:
    // This hides the base's static function of the same name and googletest calls only this one,
    // so the base has to be called by hand. Pinning comes first, before any window is opened.
    static void SetUpTestSuite() {
        testing::PinWindowSystemLibraries();
        DisplayTest::SetUpTestSuite();
    }

    void SetUp() override {
        DisplayTest::SetUp();
        // GTEST_SKIP and FAIL return only from the base's SetUp, so control comes back here even
        // when there is no display to open a window on.
        if (!HaveDisplay()) return;
        WindowOptions options;  // 540 x 960, "Tug"
        window = Window::Create(options);
        ASSERT_NE(window, nullptr);
        // Software drawing gives exact pixels; TUG_TEST_ACCELERATED=1 tries the GPU renderer.
        const bool accelerated = std::getenv("TUG_TEST_ACCELERATED") != nullptr;
        // With vsync off, presenting a frame does not wait for the screen's refresh.
        device = SdlRenderDevice::Create(*window, {.software = !accelerated, .vsync = false});
        ASSERT_NE(device, nullptr);
    }

    // The device draws into the window, so it goes first. TearDown also runs after a skipped
    // SetUp, where resetting the empty pointers does nothing.
    void TearDown() override {
        device.reset();
        window.reset();
    }

    // Taking the base RenderDevice lets the same scene go to the window, the offscreen device and
    // the null device.
    static void DrawScene(RenderDevice& target, TextureId texture, GeometryBatch& batch) {
        testing::DrawKnownScene(target, texture, batch);
    }

    static TextureId Checker(RenderDevice& target) { return testing::CheckerTexture(target); }

    std::unique_ptr<Window> window;
    std::unique_ptr<SdlRenderDevice> device;
};

TEST_F(WindowTest, OpensAPortraitWindowAndReportsItsDrawableSize) {
    EXPECT_FALSE(window->headless());
    EXPECT_EQ(window->width(), 540);
    EXPECT_EQ(window->height(), 960);
    // The device is compared with the drawable size, not the window size, because the two can
    // differ on high-density displays.
    EXPECT_EQ(device->width(), window->drawableWidth());
    EXPECT_EQ(device->height(), window->drawableHeight());
    EXPECT_EQ(Screen::width(), window->drawableWidth());
    EXPECT_STREQ(SDL_GetWindowTitle(window->sdlWindow()), "Tug");
}

TEST_F(WindowTest, KnownSceneReadsBackAtKnownPixelsAndInTheScreenshot) {
    // The scene is checked at fixed pixel positions, so a window of another size ends the test
    // here.
    ASSERT_EQ(device->width(), 540);
    ASSERT_EQ(device->height(), 960);
    TextureId checker = Checker(*device);
    ASSERT_NE(checker, 0u);
    GeometryBatch batch;
    DrawScene(*device, checker, batch);
    Image image;
    // Both the read and the screenshot come before EndFrame: SDL does not promise the contents of
    // the back buffer once it has been presented.
    ASSERT_TRUE(device->ReadPixels(image));
    auto path = std::filesystem::temp_directory_path() /
                ("tug_window_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(device->SaveScreenshot(path.string()));
    device->EndFrame();

    Image saved;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(path.string(), saved, error)) << error;
    if (std::getenv("TUG_KEEP_SHOT") == nullptr) std::filesystem::remove(path);

    testing::ExpectKnownScene(image, device->MeasureText("Tug", 48, FontStyle::Bold));
    // PNG is lossless, so the saved file must match the pixels read directly, with no tolerance.
    EXPECT_EQ(saved.pixels, image.pixels);
}

// The headless picture is drawn by the same software renderer as a software window, so the two
// agree pixel for pixel; an accelerated window (TUG_TEST_ACCELERATED=1) may differ at edges.
TEST_F(WindowTest, OffscreenPictureMatchesTheSoftwareWindow) {
    auto offscreen = SdlRenderDevice::CreateOffscreen(device->width(), device->height());
    ASSERT_NE(offscreen, nullptr);
    GeometryBatch batch;
    Image shown, headless;
    // The checker texture is created separately on each device, since a texture id belongs to the
    // device that made it.
    DrawScene(*device, Checker(*device), batch);
    ASSERT_TRUE(device->ReadPixels(shown));
    device->EndFrame();
    DrawScene(*offscreen, Checker(*offscreen), batch);
    ASSERT_TRUE(offscreen->ReadPixels(headless));
    offscreen->EndFrame();
    ASSERT_EQ(headless.width, shown.width);
    ASSERT_EQ(headless.height, shown.height);
    int differing = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            // The tolerance is 0, so a pixel counts as differing on the smallest change in colour.
            differing += !testing::ColourNear(headless.At(x, y), shown.At(x, y), 0);
        }
    }
    // The accelerated limit is one pixel in a hundred: at 540 x 960 fewer than 5184 may differ.
    if (device->accelerated()) {
        EXPECT_LT(differing, shown.width * shown.height / 100);
    } else {
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(WindowTest, BothBackendsCountTheSameScene) {
    NullRenderDevice null(device->width(), device->height());
    GeometryBatch batch;
    DrawScene(*device, Checker(*device), batch);
    device->EndFrame();
    DrawScene(null, Checker(null), batch);
    null.EndFrame();
    EXPECT_EQ(device->lastFrameStats(), null.lastFrameStats());
    // The fixed number catches the case where both backends agree on a wrong count.
    EXPECT_EQ(device->lastFrameStats().drawCalls, 3);
}

TEST_F(WindowTest, ViewportClipsWithoutMovingTheOrigin) {
    device->BeginFrame(kBlue);
    // The viewport is the left 270 pixels. The rectangle runs from x = 100 to 440 and from y = 100
    // to 200, so it is cut at 270 but must keep its place.
    device->SetViewport({0, 0, 270, 960});
    device->Clear(Color{0.0f, 1.0f, 0.0f, 1.0f});
    GeometryBatch batch;
    ShapeBuilder(batch).Rectangle({100, 100, 340, 100}, kRed);
    device->DrawBatch(batch);
    Image image;
    ASSERT_TRUE(device->ReadPixels(image));
    device->EndFrame();
    EXPECT_EQ(image.At(150, 150), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(image.At(50, 50), (Color32{0, 255, 0, 255}));
    // x = 300 is inside the rectangle but outside the viewport, so the blue of BeginFrame must
    // remain. The next probe shows that Clear is held to the viewport as well.
    EXPECT_EQ(image.At(300, 150), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(image.At(300, 50), (Color32{0, 0, 255, 255}));
}

TEST_F(WindowTest, CloseQuitsOnceAndF11TogglesFullscreen) {
    std::vector<PlatformEvent> events;
    window->PollEvents(events);  // whatever the window system sent on opening

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // The event carries the id of this window, as a real one would, so that it can be matched to
    // it.
    close.window.windowID = SDL_GetWindowID(window->sdlWindow());
    SDL_PushEvent(&close);
    // SDL itself follows the closing of the last window with SDL_QUIT, so one click can bring both
    // events. Together they must be reported as a single quit.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Waiting must leave the events for PollEvents, which still has to deliver the quit below.
    EXPECT_TRUE(window->WaitEvents(1000));
    window->PollEvents(events);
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

    // A unit sprite scaled by 2 and centred at the origin covers pixels 174 to 366 across and 384
    // to 576 down.
    GameObject* block = GameObject::Create("Block");
    block->transform()->setLocalScale({2, 2, 1});
    auto* blockSprite = block->AddComponent<SpriteRenderer>();
    blockSprite->sprite = Sprite::Shape(SpriteShape::RoundedRectangle, 0.25f);
    blockSprite->color = {1, 0, 0, 1};

    GameObject* rope = GameObject::Create("Rope");
    auto* line = rope->AddComponent<LineRenderer>();
    // At y = -3 the line is centred on pixel row 480 + 288 = 768. Its width of 0.2 is 19.2 pixels,
    // so it ends near row 778 and the probe at 790 sees background.
    line->SetPositions({{-2, -3, 0}, {2, -3, 0}});
    line->setWidth(0.2f);
    line->setColor({0, 1, 0, 1});

    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->setPosition({0, 3, 0});
    auto* ballSprite = ball->AddComponent<SpriteRenderer>();
    ballSprite->sprite = Sprite::Shape(SpriteShape::Circle);
    // The ball is centred on pixel (270, 192) and the mask on (318, 192), covering columns 270 to
    // 366. Only the right half of the ball is inside it.
    ballSprite->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    GameObject* frame = GameObject::Create("Window");
    frame->transform()->setPosition({0.5f, 3, 0});
    frame->AddComponent<SpriteMask>()->sprite = Sprite::Shape(SpriteShape::Rectangle);

    auto path = std::filesystem::temp_directory_path() /
                ("tug_scene_shot_" + std::to_string(::getpid()) + ".png");
    // The request is made before the frame and the file is written while that frame is drawn.
    // Keeping the last frame is what lets SaveScreenshot work after StepFrames has returned.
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
    // The corner probe at (176, 386) is 2 pixels inside the block's bounding square on both axes,
    // so it would be red if the corner were not rounded.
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
    // This second system is not added to the world; calling RenderFrame directly makes it draw the
    // same live objects without stepping them.
    RenderSystem headless(null);
    headless.RenderFrame();
    EXPECT_EQ(null.lastFrameStats(), device->lastFrameStats());
    // Block, rope and ball are the three drawn; the mask and the camera take no place in the
    // order.
    EXPECT_EQ(system.lastDrawOrder().size(), 3u);
}

}  // namespace
}  // namespace tug
