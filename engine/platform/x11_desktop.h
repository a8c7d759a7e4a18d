#pragma once
// What the X server itself says about a window, for the cases where SDL cannot know: whether a
// window manager runs (without one, nobody answers a fullscreen request, yet SDL reports the
// window at the display's size) and the size the server really gives the window.
#include <optional>

struct SDL_Window;

namespace tug {

struct WindowExtent {
    int width = 0;
    int height = 0;
};

/// False only when `window` is on an X display where no window manager runs; true elsewhere
/// (other video drivers, or X with a manager).
bool HasWindowManager(SDL_Window* window);

/// The size of `window` as the X server has it; nullopt when it is not an X window.
std::optional<WindowExtent> ServerWindowSize(SDL_Window* window);

}  // namespace tug
