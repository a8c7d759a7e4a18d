/*
 * Runs one window, or none in headless mode, and gives the frame loop a list of platform events. A
 * null window_ marks headless mode, and the methods that would call SDL on it check for that
 * first. PollEvents takes injected events first and SDL's queue second, and Apply updates the
 * window's own state from each event before it is handed on. For a real window, RefreshSizes
 * brings the stored sizes, the pointer translator and Screen into agreement, so it has to run
 * after each size change.
 */
#include "engine/platform/window.h"

#include <SDL.h>

#include <algorithm>

#include "engine/log/log.h"
#include "engine/platform/screen.h"
#include "engine/platform/sdl_event_translator.h"
#include "engine/platform/x11_desktop.h"

namespace tug {

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
    std::unique_ptr<Window> window(new Window());
    window->translator_ = std::make_unique<SdlEventTranslator>();
    // Zero or negative sizes fall back to the defaults, in headless mode too.
    int width = options.width > 0 ? options.width : 540;
    int height = options.height > 0 ? options.height : 960;
    if (options.headless) {
        window->width_ = window->drawableWidth_ = width;
        window->height_ = window->drawableHeight_ = height;
        // Without a display, points and pixels are the same, so pointer positions are scaled by 1.
        window->translator_->SetSizes(width, height, width, height);
        Screen::SetSize(width, height);
        Screen::SetFullScreen(false);
        return window;
    }

    // Touches give finger events; the mouse must not be copied into touches as well.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Errorf("WINDOW: cannot start SDL video: {}", SDL_GetError());
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window->window_ == nullptr) {
        Log::Errorf("WINDOW: cannot open a {}x{} window: {}", width, height, SDL_GetError());
        // The destructor gives the video subsystem back only when window_ is set, so this failure
        // path has to do it itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    window->fullscreen_ = options.fullscreen;
    // The size obtained can differ from the one asked for, and pixels can outnumber points:
    // 540x960 points on a display with a scale of 2 is 1080x1920 pixels. The translator must
    // already exist here.
    window->RefreshSizes();
    float ddpi = 0.0f;
    int display = SDL_GetWindowDisplayIndex(window->window_);
    // If the display or its density cannot be read, Screen keeps the value it had.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0) {
        Screen::SetDpi(ddpi);
    }
    Screen::SetFullScreen(window->fullscreen_);
    return window;
}

Window::~Window() {
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void Window::RefreshSizes() {
    if (window_ == nullptr) return;
    SDL_GetWindowSize(window_, &width_, &height_);
    SDL_GetWindowSizeInPixels(window_, &drawableWidth_, &drawableHeight_);
    translator_->SetSizes(width_, height_, drawableWidth_, drawableHeight_);
    Screen::SetSize(drawableWidth_, drawableHeight_);
}

void Window::Apply(const PlatformEvent& event) {
    switch (event.type) {
        case PlatformEventType::Quit:
            quitRequested_ = true;
            break;
        case PlatformEventType::FocusLost:
            focused_ = false;
            break;
        case PlatformEventType::FocusGained:
            focused_ = true;
            break;
        case PlatformEventType::Minimized:
            minimized_ = true;
            break;
        case PlatformEventType::Restored:
            minimized_ = false;
            break;
        case PlatformEventType::Resized:
            // Only headless mode takes its size from the event; for a real window PollEvents has
            // already read the sizes from SDL.
            if (window_ == nullptr && event.width > 0 && event.height > 0) {
                width_ = drawableWidth_ = event.width;
                height_ = drawableHeight_ = event.height;
                Screen::SetSize(event.width, event.height);
            }
            break;
        case PlatformEventType::Key:
            // Auto-repeat is ignored, or holding F11 would flip the mode back and forth.
            if (event.keyDown && !event.repeat && event.key == "F11") ToggleFullscreen();
            break;
        default:
            break;
    }
}

void Window::PollEvents(std::vector<PlatformEvent>& out) {
    out.clear();
    for (const PlatformEvent& event : injected_) {
        Apply(event);
        out.push_back(event);
    }
    injected_.clear();
    if (window_ == nullptr) return;

    SDL_Event sdl;
    PlatformEvent event;
    while (SDL_PollEvent(&sdl) != 0) {
        if (sdl.type == SDL_WINDOWEVENT && sdl.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Done before translating, so this event and the pointer events after it are scaled
            // with the new sizes.
            RefreshSizes();
        }
        if (!translator_->Translate(sdl, event)) continue;
        // Closing the window and SDL's own quit both arrive; the game hears it once.
        if (event.type == PlatformEventType::Quit && quitRequested_) continue;
        Apply(event);
        out.push_back(event);
    }
}

bool Window::WaitEvents(int timeoutMs) {
    // Injected events count as waiting, so a caller does not sleep while PollEvents has something
    // to deliver.
    if (!injected_.empty()) return true;
    if (window_ == nullptr) return false;
    // The null event leaves whatever arrives in SDL's queue for PollEvents. A negative timeout
    // becomes 0, which checks without blocking.
    return SDL_WaitEventTimeout(nullptr, timeoutMs < 0 ? 0 : timeoutMs) != 0;
}

void Window::PushEvent(const PlatformEvent& event) {
    injected_.push_back(event);
}

// Headless mode only records the flag, and a request for the current state leaves the window
// alone. A window covered by hand is also uncovered by hand, even if a window manager has appeared
// since. When SDL refuses the switch, the old state is kept.
void Window::SetFullscreen(bool value) {
    // With no window manager nobody answers SDL's fullscreen request, yet SDL would take the
    // window to be the display's size and draw a cropped corner: cover the display by hand.
    if (window_ != nullptr && value != fullscreen_ &&
        (coveringByHand_ || !HasWindowManager(window_))) {
        CoverDisplayByHand(value);
        fullscreen_ = value;
        Screen::SetFullScreen(value);
        return;
    }
    if (window_ != nullptr && value != fullscreen_) {
        if (SDL_SetWindowFullscreen(window_, value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::Warningf("WINDOW: cannot switch fullscreen {}: {}", value ? "on" : "off",
                          SDL_GetError());
            return;
        }
        RefreshSizes();
    }
    fullscreen_ = value;
    Screen::SetFullScreen(value);
}

void Window::CoverDisplayByHand(bool cover) {
    if (cover) {
        // The windowed position and size are saved before anything changes, because uncovering
        // restores them from here.
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_Rect bounds{0, 0, 0, 0};
        // SDL returns a negative index when it cannot tell the display; the first display is used
        // then.
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) {
            Log::Warningf("WINDOW: cannot switch fullscreen on: {}", SDL_GetError());
            return;
        }
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        coveringByHand_ = true;
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        coveringByHand_ = false;
    }
    // Brings the translator and Screen to the new size at once, without waiting for SDL's resize
    // event.
    RefreshSizes();
}

void Window::SetTitle(std::string_view title) {
    // A string_view need not end in a null character, which SDL requires, so the title is copied
    // into a string first.
    if (window_ != nullptr) SDL_SetWindowTitle(window_, std::string(title).c_str());
}

}  // namespace tug
