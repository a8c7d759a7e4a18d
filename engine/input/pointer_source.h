#pragma once
// PointerSource: where the primary pointer's raw input comes from.
//
// The executable feeds it platform events (window pixels, y down from the top); scripts and tests
// drive it directly with Press / Move / Release in screen pixels (origin bottom-left, y up, the
// same space as Input::mousePosition). Everything is queued and taken by the InputSystem at the
// start of the next frame. At most one press or release is taken per frame, so a press and a
// release queued between the same two frames still show as a down frame followed by an up frame
// (a tap is never lost).
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/math/vector.h"

namespace tug {

struct PlatformEvent;

class PointerSource {
  public:
    enum class Kind : std::uint8_t { Press, Release, Move, Wheel, KeyDown, KeyUp };
    struct Entry {
        Kind kind = Kind::Move;
        Vector2 position{};   ///< screen pixels, y up (Press, Move)
        float amount = 0.0f;  ///< Wheel: notches, > 0 away from the user
        std::string key;      ///< KeyDown / KeyUp: the key's name ("Escape", "A")
        bool touch = false;   ///< Press: the pointer is a finger, not the mouse
    };

    /// Puts the primary pointer down at `x`, `y` (screen pixels, y up). A press while already
    /// held is taken as a move.
    void Press(float x, float y, bool touch = false);
    void Press(Vector2 p, bool touch = false) { Press(p.x, p.y, touch); }
    /// Moves the pointer (held or not) to `x`, `y` (screen pixels, y up).
    void Move(float x, float y);
    void Move(Vector2 p) { Move(p.x, p.y); }
    /// Lifts the primary pointer where it is.
    void Release();
    /// Scrolls the mouse wheel by `notches` (> 0 away from the user).
    void Scroll(float notches);
    /// A key went down or up; `name` as the platform names it ("Escape", "Space", "A").
    void Key(std::string_view name, bool down);

    /// Takes a platform event (pointer positions in window pixels, y down from the top, are
    /// turned into screen pixels with y up using `screenHeight`). Returns false for events that
    /// are not input.
    bool Feed(const PlatformEvent& event, int screenHeight);

    /// True when something is waiting for the next frame.
    bool pending() const { return !queue_.empty(); }
    /// Drops everything queued (e.g. when the application loses focus).
    void Clear() { queue_.clear(); }

    /// Used by the InputSystem: the oldest entry, or null when none is queued.
    const Entry* Peek() const { return queue_.empty() ? nullptr : &queue_.front(); }
    void Pop() { queue_.pop_front(); }

  private:
    std::deque<Entry> queue_;
};

}  // namespace tug
