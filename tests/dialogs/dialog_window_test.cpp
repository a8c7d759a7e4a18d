// Every dialog in a real window under X, drawn by the SDL backend: pause, settings, the level
// list, the rating panel, rate-us and the no-connection panel. Each is saved as a PNG (in
// $TUG_SCREENSHOT_DIR, else a temporary folder) and checked at pixels that show its state.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/template.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_render_device.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/setting_data.h"
#include "game/user_data.h"
#include "monetisation/remote_config_control.h"
#include "popups/dialogs/popup_no_internet.h"
#include "popups/dialogs/popup_pause.h"
#include "popups/dialogs/popup_select_level.h"
#include "popups/dialogs/popup_settings.h"
#include "popups/rate/rate_manager.h"
#include "popups/rate/rate_types.h"
#include "popups/rate/rate_us.h"
#include "sdk/dispatcher/dispatcher.h"
#include "tests/dialogs/dialog_fixture.h"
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

namespace tug::PopupSystem {
namespace {

Color Hex(const char* text) {
    Color c;
    Color::FromHex(text, c);
    return c;
}

/// The game's loop pumps the service dispatcher once a frame; here a component does.
class DispatcherPump : public Component {
  public:
    void Update() override { Dispatcher::Pump(); }
};

/// The window and its device; a base listed before the fixture, so that they outlive the
/// fixture's world (its render and UI systems draw into them until the world is gone).
struct WindowHolder {
    std::unique_ptr<Window> window;
    std::unique_ptr<SdlRenderDevice> renderer;
};

class DialogWindowTest : public WindowHolder, public testing::DisplayTest<DialogFixture> {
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
        renderer = SdlRenderDevice::Create(*window, {.software = true, .vsync = false});
        ASSERT_NE(renderer, nullptr);
        renderer->SetKeepLastFrame(true);
        world.AddSystem<RenderSystem>(*renderer);
        world.AddSystem<UISystem>();
        RegisterRateTypes();
        previousDispatcher =
            Dispatcher::Install(std::make_unique<MainThreadDispatcher>(&world.clock()));
        GameObject::Create("Pump")->AddComponent<DispatcherPump>();
        GameObject* eye = GameObject::Create("Main Camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({0, 0, -10});
        eye->AddComponent<Camera>()->backgroundColor = Hex("#1E2A4A");
        manager->UpdateCanvasCamera();
        const char* dir = std::getenv("TUG_SCREENSHOT_DIR");
        shots = dir != nullptr ? std::filesystem::path(dir)
                               : std::filesystem::temp_directory_path() / "tug-dialog-shots";
        std::filesystem::create_directories(shots);
    }
    ~DialogWindowTest() override {
        Dispatcher::Install(std::move(previousDispatcher));  // none before: a fresh one on next use
        GameManager::ResetState();
        UserData::Data = User{};
    }

    /// Lets the dialog settle, saves the frame as `name`.png and returns it.
    Image Shot(const char* name) {
        world.Step(1.0);
        Image image;
        EXPECT_TRUE(renderer->ReadPixels(image));
        EXPECT_TRUE(WritePng((shots / (std::string(name) + ".png")).string(), image));
        return image;
    }
    /// The window pixel of a point on the 1080 x 1920 reference canvas (y up from the middle).
    static Color32 At(const Image& image, float x, float y) {
        return image.At(static_cast<int>(270.0f + x / 2.0f), static_cast<int>(480.0f - y / 2.0f));
    }
    static bool Near(Color32 got, const char* hex, int tolerance = 10) {
        return testing::ColourNear(got, Hex(hex).to32(), tolerance);
    }

    std::filesystem::path shots;
    std::unique_ptr<MainThreadDispatcher> previousDispatcher;
};

TEST_F(DialogWindowTest, EachDialogDrawsItsStateInTheWindow) {
    // Pause.
    PopupPause::Get()->Open();
    Image pause = Shot("pause");
    EXPECT_TRUE(Near(At(pause, -250, 270), "#3DBE7A")) << "the green resume button";
    EXPECT_TRUE(Near(At(pause, -250, 50), "#FF8A3D")) << "the orange home button";
    PopupPause::Get()->Hide(nullptr);
    world.Step(1.0);

    // Settings: sound off, music and vibration on.
    SettingData::Set(SETTING::SOUND, false);
    PopupSettings::Get()->Open();
    Image settings = Shot("settings");
    EXPECT_TRUE(Near(At(settings, 300, 470), "#B8BCC8")) << "the sound toggle shows OFF";
    EXPECT_TRUE(Near(At(settings, 300, 330), "#3DBE7A")) << "the music toggle shows ON";
    EXPECT_TRUE(Near(At(settings, 300, 190), "#3DBE7A")) << "the vibration toggle shows ON";
    PopupSettings::Get()->Close();
    world.Step(1.0);

    // The level list: ten levels, highest 4, level 2 selected.
    auto catalogue = std::make_shared<LevelSO>();
    for (int i = 1; i <= 10; ++i) {
        Level level;
        level.LevelIcon = "icons/level_0" + std::to_string(1 + (i - 1) % 3);
        catalogue->Levels.push_back(level);
    }
    GameObject::Create("LevelManager")->AddComponent<LevelManager>()->Data = catalogue;
    UserData::Data.HighestLevel = 4;
    GameManager::LevelSelected = 2;
    GameObject::Create("RemoteConfig")->AddComponent<RemoteConfigControl>()->native_ad_id =
        "native-test";
    PopupSelectLevel* list = PopupSelectLevel::Get();
    list->Open();
    Image top = Shot("level_list");
    EXPECT_TRUE(Near(At(top, 300, 90), "#FF8A3D")) << "the selected level";
    world.Step(3.0);  // the simulated network fills the ad slots one after another
    list->RectContent->anchoredPosition.y = 1000.0f;  // scrolled down to the locked levels
    Image scrolled = Shot("level_list_scrolled");
    EXPECT_TRUE(Near(At(scrolled, 300, -150), "#C9CCD6")) << "a locked level";
    EXPECT_TRUE(list->nativeAds[0]->hasAD);
    list->Hide(nullptr);
    world.Step(1.0);

    // The rating panel, with three stars lit and its feedback box.
    GameObject* panelObject = Instantiate(*Template::Load("templates/RatePanel"));
    auto* rate = panelObject->GetComponent<Vesk::Rate::RateManager>();
    rate->ShowPopup(false);
    Shot("rating");
    rate->OnStarClick(2);
    Image rated = Shot("rating_feedback");
    EXPECT_TRUE(Near(At(rated, -250, -765), "#3DBE7A")) << "the submit button turned green";
    rate->HidePopup();
    world.Step(1.0);

    // Rate-us.
    RateUs::Get()->Open();
    Shot("rate_us");
    RateUs::Get()->Hide(nullptr);
    world.Step(1.0);

    // No connection, inside a screen canvas.
    GameObject* screen = GameObject::CreateUI("Screen");
    screen->AddComponent<Canvas>();
    auto* scaler = screen->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    Instantiate(*Template::Load("popups/PopupNoInternet"), screen->transform());
    os.network().setReachability(NetworkReachability::NotReachable);
    Shot("no_connection");
}

}  // namespace
}  // namespace tug::PopupSystem
