#pragma once
// Input: the primary pointer (mouse, or the first touch), the wheel and keys, as game code reads
// them during a frame. The state is latched once per frame by the World's InputSystem before
// Start/Update, so every component sees the same values all frame.
//
//   if (Input::GetMouseButtonUp(0)) EndDrag();
//   Vector3 p = Camera::main()->ScreenToWorldPoint(Input::mousePosition());
//
// Screen positions are pixels from the lower-left corner with y up. Only button 0 (the primary
// pointer) exists; other buttons always read as up. Without an InputSystem in the current World
// everything reads as idle.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/math/vector.h"

namespace tug {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen. Transient: read it in the frame it was returned.
struct Touch {
    int fingerId = 0;
    Vector2 position{};       ///< screen pixels, y up
    Vector2 deltaPosition{};  ///< pixels moved since the last frame
    float deltaTime = 0.0f;   ///< seconds since the last change
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

/// The latched state of one frame (what the Input facade reads).
struct PointerFrame {
    Vector2 position{};       ///< screen pixels, y up
    Vector2 delta{};          ///< moved since the last frame, pixels
    bool held = false;        ///< the primary pointer is down
    bool pressed = false;     ///< went down this frame
    bool released = false;    ///< went up this frame
    bool touch = false;       ///< the pointer down (or last down) is a finger
    Vector2 scrollDelta{};    ///< wheel notches this frame; y > 0 away from the user
    std::int64_t frame = -1;  ///< frame number this state was latched for
    std::unordered_set<std::string> keysHeld;  ///< lower-case key names
    std::unordered_set<std::string> keysDown;
    std::unordered_set<std::string> keysUp;
};

class Input {
  public:
    /// Held / went down this frame / went up this frame. Only button 0 exists.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    /// Pointer position in screen pixels (origin bottom-left, y up); z is 0.
    static Vector3 mousePosition();
    /// Wheel movement this frame in notches (y > 0 away from the user).
    static Vector2 mouseScrollDelta();

    /// 1 while a finger is down (and in the frame it lifts), else 0; the mouse counts as no touch.
    static int touchCount();
    /// The touch at `index` (only 0 exists); an idle Touch when there is none.
    static Touch GetTouch(int index);
    /// Only the first finger counts on this platform; the switch is kept for game code that sets
    /// it and has no further effect.
    static bool multiTouchEnabled();
    static void setMultiTouchEnabled(bool value);

    /// Key held / went down / went up this frame. Names are compared without case ("escape",
    /// "Escape", "a", "space").
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool anyKeyDown();

    /// The current World's latched state, or an idle one. Transient.
    static const PointerFrame& frame();
};

}  // namespace tug
