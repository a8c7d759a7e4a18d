/*
 * Turns SDL events, one at a time, into at most one platform event each, reporting the left mouse
 * button or one finger as the primary pointer. The sizes given to SetSizes scale mouse and finger
 * positions and fill in Resized events, so they have to be current before such events are
 * translated. Translate remembers between calls whether the mouse or a finger is held, and which
 * finger, so events must be fed in the order they arrived.
 */
#include "engine/platform/sdl_event_translator.h"

namespace tug {

const char* PlatformEventTypeName(PlatformEventType type) {
    switch (type) {
        case PlatformEventType::Quit:
            return "Quit";
        case PlatformEventType::Resized:
            return "Resized";
        case PlatformEventType::FocusLost:
            return "FocusLost";
        case PlatformEventType::FocusGained:
            return "FocusGained";
        case PlatformEventType::Minimized:
            return "Minimized";
        case PlatformEventType::Restored:
            return "Restored";
        case PlatformEventType::PointerDown:
            return "PointerDown";
        case PlatformEventType::PointerUp:
            return "PointerUp";
        case PlatformEventType::PointerMove:
            return "PointerMove";
        case PlatformEventType::Wheel:
            return "Wheel";
        case PlatformEventType::Key:
            return "Key";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. The switch has no
    // default, so compilers can warn when a new enumerator lacks a case.
    return "?";
}

void SdlEventTranslator::SetSizes(int windowWidth, int windowHeight, int drawableWidth,
                                  int drawableHeight) {
    // Raising zero or negative sizes to 1 keeps the divisions in FromPoints defined.
    windowWidth_ = windowWidth > 0 ? windowWidth : 1;
    windowHeight_ = windowHeight > 0 ? windowHeight : 1;
    drawableWidth_ = drawableWidth > 0 ? drawableWidth : 1;
    drawableHeight_ = drawableHeight > 0 ? drawableHeight : 1;
}

Vector2 SdlEventTranslator::FromPoints(float x, float y) const {
    // With a 540-point window and a 1080-pixel drawable, x = 100 becomes 100 * 1080 / 540 = 200
    // pixels.
    return {x * static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_),
            y * static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_)};
}

Vector2 SdlEventTranslator::FromNormalised(float x, float y) const {
    // SDL gives finger positions as fractions of the window, so the window size plays no part: 0.5
    // on a 1080-pixel drawable becomes 540.
    return {x * static_cast<float>(drawableWidth_), y * static_cast<float>(drawableHeight_)};
}

bool SdlEventTranslator::Translate(const SDL_Event& event, PlatformEvent& out) {
    // Clears what the last event left, so callers can reuse one object. After a false return `out`
    // may hold just these defaults, whose type is Quit, so it must not be read.
    out = PlatformEvent{};
    switch (event.type) {
        case SDL_QUIT:
            out.type = PlatformEventType::Quit;
            return true;
        case SDL_APP_DIDENTERBACKGROUND:
            out.type = PlatformEventType::Minimized;
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            out.type = PlatformEventType::Restored;
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    out.type = PlatformEventType::Quit;
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.type = PlatformEventType::Resized;
                    // SDL's event carries the size in window points, so the pixel size is taken
                    // from the last SetSizes call.
                    out.width = drawableWidth_;
                    out.height = drawableHeight_;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.type = PlatformEventType::FocusLost;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.type = PlatformEventType::FocusGained;
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                    out.type = PlatformEventType::Minimized;
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                    out.type = PlatformEventType::Restored;
                    return true;
                default:
                    return false;
            }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches already arrive as finger events; their mouse copies would press twice.
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Drops a second press while the button is held, and a release whose press was never
            // reported.
            if (down == mouseHeld_) return false;
            mouseHeld_ = down;
            out.type = down ? PlatformEventType::PointerDown : PlatformEventType::PointerUp;
            out.position =
                FromPoints(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            out.type = PlatformEventType::PointerMove;
            out.position =
                FromPoints(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            return true;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
            float dy = event.wheel.preciseY;
            // With flipped ("natural") scrolling SDL reports the opposite sign; negating it keeps
            // positive as up.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            // A purely horizontal scroll has no vertical part and gives no event.
            if (dy == 0.0f) return false;
            out.type = PlatformEventType::Wheel;
            out.wheelDelta = dy;
            return true;
        }
        case SDL_FINGERDOWN:
            // A mouse copied into touch events (phones with a mouse) is already a pointer.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            // The first finger owns the pointer until it lifts. Further fingers are ignored, and
            // so is a touch that starts while the left mouse button is held.
            if (fingerHeld_ || mouseHeld_) return false;
            fingerHeld_ = true;
            finger_ = event.tfinger.fingerId;
            out.type = PlatformEventType::PointerDown;
            out.position = FromNormalised(event.tfinger.x, event.tfinger.y);
            out.touch = true;
            return true;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            // Only the finger that caused PointerDown may move or release the pointer. A finger
            // ignored when it went down stays ignored after the first one lifts, because its id
            // was never stored.
            if (!fingerHeld_ || event.tfinger.fingerId != finger_) return false;
            out.type = event.type == SDL_FINGERUP ? PlatformEventType::PointerUp
                                                  : PlatformEventType::PointerMove;
            if (event.type == SDL_FINGERUP) fingerHeld_ = false;
            out.position = FromNormalised(event.tfinger.x, event.tfinger.y);
            out.touch = true;
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.type = PlatformEventType::Key;
            out.keyDown = event.type == SDL_KEYDOWN;
            out.repeat = event.key.repeat != 0;
            // Uses the key's meaning in the current layout, not its place on the keyboard. SDL
            // returns an empty string for a key without a name, and the text is copied because SDL
            // may reuse its buffer.
            out.key = SDL_GetKeyName(event.key.keysym.sym);
            return true;
        default:
            return false;
    }
}

}  // namespace tug
