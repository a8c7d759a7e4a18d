// Fullscreen in a real window under X: the game's idea of its screen size is the size the X
// server gives the window, with a window manager or without one (a private Xvfb has none), and
// leaving fullscreen gives the window its size back.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/platform/x11_desktop.h"
#include "tests/render/xvfb_display.h"

namespace tug {
namespace {

class FullscreenWindowTest : public testing::DisplayTest<> {
  protected:
    static void SetUpTestSuite() {
        testing::PinWindowSystemLibraries();
        DisplayTest::SetUpTestSuite();
    }

    /// Lets the X server and any window manager answer for a moment.
    void Settle() {
        std::vector<PlatformEvent> events;
        for (int i = 0; i < 30; ++i) {
            window->PollEvents(events);
            SDL_Delay(10);
        }
    }

    std::unique_ptr<Window> window;
};

TEST_F(FullscreenWindowTest, TheScreenIsTheWindowTheServerShows) {
    if (!HaveDisplay()) return;
    WindowOptions options;
    options.width = 300;
    options.height = 500;
    window = Window::Create(options);
    ASSERT_NE(window, nullptr);
    Settle();
    ASSERT_TRUE(ServerWindowSize(window->sdlWindow()).has_value());

    window->SetFullscreen(true);
    Settle();
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    WindowExtent shown = *ServerWindowSize(window->sdlWindow());
    EXPECT_EQ(shown.width, display.w);
    EXPECT_EQ(shown.height, display.h);
    EXPECT_EQ(Screen::width(), shown.width);
    EXPECT_EQ(Screen::height(), shown.height);

    window->SetFullscreen(false);
    Settle();
    shown = *ServerWindowSize(window->sdlWindow());
    EXPECT_EQ(shown.width, 300);
    EXPECT_EQ(shown.height, 500);
    EXPECT_EQ(Screen::width(), 300);
    EXPECT_EQ(Screen::height(), 500);
}

}  // namespace
}  // namespace tug
