/*
 * Asks the X server directly about a window through the native handles that SDL exposes. Both
 * queries first go through X11Info, which succeeds only when the window runs on SDL's X11 driver.
 * When it fails they give a neutral answer: a manager is assumed, and no size is reported. Builds
 * without X11 support use stubs that return those same answers.
 */
#include "engine/platform/x11_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(TUG_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace tug {

#if defined(TUG_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    if (window == nullptr) return false;
    // SDL reads this version to learn which struct layout the caller was built with, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

bool HasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, info)) return true;
    Display* display = info.info.x11.display;
    // A compliant manager names its check window on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // With only-if-exists set to True, None means that no client has ever created this name on the
    // server.
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    // Success alone proves nothing: a missing property also returns it, with type None and no
    // items.
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

std::optional<WindowExtent> ServerWindowSize(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, info)) return std::nullopt;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
        return std::nullopt;
    }
    return WindowExtent{attributes.width, attributes.height};
}

#else

bool HasWindowManager(SDL_Window*) {
    return true;
}

std::optional<WindowExtent> ServerWindowSize(SDL_Window*) {
    return std::nullopt;
}

#endif

}  // namespace tug
