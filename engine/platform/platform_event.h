#pragma once
// Platform-neutral events: what the window (or a test) reports to the frame loop.
#include <string>

#include "engine/math/vector.h"

namespace tug {

enum class PlatformEventType {
    Quit,         ///< the window was closed or the system asked the program to end
    Resized,      ///< the drawable size changed; width/height are the new size in pixels
    FocusLost,    ///< the window stopped receiving input
    FocusGained,  ///< the window receives input again
    Minimized,    ///< hidden: minimized on a desktop, sent to the background on a phone
    Restored,     ///< shown again after Minimized
    PointerDown,  ///< the primary pointer (left mouse button or first finger) went down
    PointerUp,    ///< the primary pointer was released
    PointerMove,  ///< the primary pointer moved (held or not)
    Wheel,        ///< mouse wheel; wheelDelta > 0 scrolls up / away from the user
    Key,          ///< a key went down (keyDown) or up; key holds its name ("Escape", "F11", "A")
};

struct PlatformEvent {
    PlatformEventType type = PlatformEventType::Quit;
    /// Pointer position in drawable pixels, origin top-left, y down (as the window system gives).
    Vector2 position{};
    /// Resized: new drawable size in pixels.
    int width = 0;
    int height = 0;
    /// Wheel: vertical scroll amount in notches (fractions on precise devices).
    float wheelDelta = 0.0f;
    /// Key: true when pressed, false when released; repeat marks auto-repeat presses.
    bool keyDown = false;
    bool repeat = false;
    std::string key;
    /// Pointer: true when it came from a touch screen rather than the mouse.
    bool touch = false;
};

const char* PlatformEventTypeName(PlatformEventType type);

}  // namespace tug
