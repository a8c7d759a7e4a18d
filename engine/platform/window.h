#pragma once
// Window: the desktop window over SDL2, or a headless stand-in that opens nothing.
//
// Portrait by default (540 x 960 points, title "Tug"), resizable, HiDPI aware: drawing uses the
// drawable size in pixels and pointer positions are converted to drawable pixels. F11 toggles
// fullscreen; closing the window reports Quit. A paused window (minimized or unfocused) should be
// waited on with WaitEvents so the game uses next to no CPU.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/platform_event.h"

struct SDL_Window;

namespace tug {

struct WindowOptions {
    std::string title = "Tug";
    int width = 540;        ///< points (logical size; HiDPI screens give more pixels)
    int height = 960;       ///< points
    bool headless = false;  ///< open no window; the drawable size is width x height pixels
    bool resizable = true;
    bool fullscreen = false;
    bool hidden = false;  ///< create the window without showing it
};

class Window {
  public:
    /// Opens a window, or the headless stand-in. Returns nullptr after one error line naming the
    /// SDL failure (no display, no video driver). Sets Screen's size.
    static std::unique_ptr<Window> Create(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool headless() const { return window_ == nullptr; }
    /// The SDL window for a render device; nullptr when headless.
    SDL_Window* sdlWindow() const { return window_; }

    /// Size in window points.
    int width() const { return width_; }
    int height() const { return height_; }
    /// Size of the drawing surface in pixels.
    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }

    /// Replaces `out` with the events that arrived since the last call (none when headless).
    /// Handles F11 (fullscreen) and keeps focus/minimized/quit state and Screen's size current.
    void PollEvents(std::vector<PlatformEvent>& out);
    /// Blocks until an event arrives or `timeoutMs` milliseconds pass; true when one is waiting.
    /// Headless windows return false at once.
    bool WaitEvents(int timeoutMs);
    /// Injects an event as if the system had sent it (headless runner, tests).
    void PushEvent(const PlatformEvent& event);

    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    bool focused() const { return focused_; }
    bool minimized() const { return minimized_; }
    /// Minimized or unfocused: the frame loop should wait on events instead of drawing.
    bool paused() const { return minimized_ || !focused_; }

    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool value);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    void SetTitle(std::string_view title);

  private:
    Window() = default;
    void RefreshSizes();
    void Apply(const PlatformEvent& event);
    /// Fullscreen without a window manager: a borderless window over the whole display, and
    /// back to the window's earlier place and size.
    void CoverDisplayByHand(bool cover);

    SDL_Window* window_ = nullptr;
    std::unique_ptr<class SdlEventTranslator> translator_;
    std::vector<PlatformEvent> injected_;
    int width_ = 0;
    int height_ = 0;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    bool quitRequested_ = false;
    bool focused_ = true;
    bool minimized_ = false;
    bool fullscreen_ = false;
    bool coveringByHand_ = false;
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed_;
};

}  // namespace tug
