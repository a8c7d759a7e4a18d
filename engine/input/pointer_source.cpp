/*
 * Collects raw input as entries in one first-in, first-out queue, either from direct calls or from
 * platform events that Feed turns into the same calls. Nothing is checked against the held state
 * here: InputSystem::Latch does that as it takes entries from the front, so the order of the calls
 * is the order the game sees.
 */
#include "engine/input/pointer_source.h"

#include "engine/platform/platform_event.h"

namespace tug {

void PointerSource::Press(float x, float y, bool touch) {
    Entry e;
    e.kind = Kind::Press;
    e.position = {x, y};
    e.touch = touch;
    queue_.push_back(std::move(e));
}

void PointerSource::Move(float x, float y) {
    Entry e;
    e.kind = Kind::Move;
    e.position = {x, y};
    queue_.push_back(std::move(e));
}

void PointerSource::Release() {
    Entry e;
    e.kind = Kind::Release;
    queue_.push_back(std::move(e));
}

void PointerSource::Scroll(float notches) {
    Entry e;
    e.kind = Kind::Wheel;
    e.amount = notches;
    queue_.push_back(std::move(e));
}

void PointerSource::Key(std::string_view name, bool down) {
    Entry e;
    e.kind = down ? Kind::KeyDown : Kind::KeyUp;
    e.key = std::string(name);
    queue_.push_back(std::move(e));
}

// Flips y before queuing: with a screenHeight of 600, window y 100 becomes screen y 500. The
// height must therefore be in the same pixels as the event.
bool PointerSource::Feed(const PlatformEvent& event, int screenHeight) {
    // Window pixels count rows from the top; screen pixels count them from the bottom.
    const Vector2 screen{event.position.x, static_cast<float>(screenHeight) - event.position.y};
    switch (event.type) {
        case PlatformEventType::PointerDown:
            Press(screen, event.touch);
            return true;
        case PlatformEventType::PointerUp:
            // The release happens where the pointer is: a last move first, then the lift.
            Move(screen);
            Release();
            return true;
        case PlatformEventType::PointerMove:
            Move(screen);
            return true;
        case PlatformEventType::Wheel:
            Scroll(event.wheelDelta);
            return true;
        case PlatformEventType::Key:
            // An automatic repeat is input, so it reports true, but nothing is queued.
            if (event.repeat) return true;
            Key(event.key, event.keyDown);
            return true;
        default:
            return false;
    }
}

}  // namespace tug
