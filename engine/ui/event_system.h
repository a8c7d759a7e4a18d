#pragma once
// EventSystem: sends the primary pointer to the UI.
//
// Every frame (the UISystem's PreUpdate, after the input is latched) it raycasts the graphics
// under the pointer: enabled graphics with raycastTarget on active objects whose rectangle holds
// the point, inside every mask above them, and not below a CanvasGroup with blocksRaycasts off.
// Canvases are tried from the top (overlay above camera, then sorting layer, then sortingOrder,
// highest first); within a canvas the graphic drawn last is on top. Then, in this order:
//   press    enter/exit for the pressed object, then down to the first IPointerDownHandler up the
//            chain (pointerPress; a click handler when there is no down handler), and
//            initialise-potential-drag on the first IDragHandler up the chain (pointerDrag);
//   release  up to pointerPress; click when the object under the pointer has the same click
//            handler and no drag took the press over; end drag when dragging;
//   move     exit for the objects left and enter for the objects reached (every object of the
//            chain below the common parent); a finger also exits when it lifts;
//   drag     once the pointer moved pixelDragThreshold pixels from the press (at once when the
//            receiver turned the threshold off), begin drag; when that receiver is not the
//            pressed object the press is cancelled (up, no click); then drag on every move;
//   scroll   to the first IScrollHandler up the chain.
// Objects with 2D colliders are hit too, below every graphic, through a camera carrying a
// Physics2DRaycaster (physics2d_raycaster.h).
// CanvasGroup interactable off lets graphics be hit but Buttons and Sliders ignore the events.
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/event_data.h"

namespace tug {

class Button;
class InputSystem;
class UISystem;
struct PointerFrame;

class EventSystem {
  public:
    explicit EventSystem(UISystem& ui);

    /// The current World's event system, or null.
    static EventSystem* current();
    /// True when the pointer is over a UI graphic (as of this frame's raycast).
    static bool IsPointerOverGameObject();

    /// Pixels the pointer must move from the press before a drag begins.
    int pixelDragThreshold = 10;
    /// Unscaled seconds between two clicks that count as a double click.
    float doubleClickTime = 0.3f;

    /// Every graphic under `screenPosition` (pixels, y up), topmost first.
    void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results);
    /// Whether a graphic under `screenPosition` (pixels, y up) covers the whole screen: a modal
    /// layer (a popup's backdrop, a full-screen offer) whose presses must not reach the level.
    bool OverModalLayer(Vector2 screenPosition);
    /// Whether `object`'s rectangle spans the screen's width and most of its height: a modal
    /// layer, or a backdrop (on a tall screen the interface may be letterboxed a little).
    static bool SpansScreen(const GameObject* object);
    /// The topmost graphic's object under the pointer this frame (null when none).
    GameObject* currentOverGameObject() const;
    const PointerEventData& pointer() const { return pointer_; }

    /// Runs one frame of pointer events from `frame`.
    void Process(const PointerFrame& frame, float unscaledTime);

    /// Clicks `button` as the pointer would at its middle: down, up, then click. False (with
    /// `error`) when it is missing, inactive or not interactable, or when a player could not
    /// press it there (covered by another widget or a blocking group, or off every canvas).
    bool Click(Button* button, std::string* error = nullptr);
    /// Whether `Click` would press `button` now, without pressing it (`error` says why not).
    bool CanClick(Button* button, std::string* error = nullptr);
    /// The same for the Button on the active object at `path` ("Scene root/Child/Leaf").
    bool ClickButtonAtPath(std::string_view path, std::string* error = nullptr);

  private:
    /// The checks of CanClick; on success `screenPosition` is the button's middle.
    bool Pressable(Button* button, Vector2& screenPosition, std::string* error);
    /// Objects with 2D colliders under the point, through cameras with a Physics2DRaycaster.
    void RaycastColliders(Vector2 screenPosition, std::vector<RaycastResult>& results);
    void HandleExitAndEnter(GameObject* newEnter);
    void ProcessPress(GameObject* hit, const RaycastResult& raycast, float unscaledTime);
    void ProcessRelease(GameObject* hit);
    void ProcessDrag();

    UISystem& ui_;
    PointerEventData pointer_;
    std::vector<RaycastResult> hits_;
    Ref<GameObject> lastPress_;
    bool touch_ = false;
};

/// Clicks the Button at `path` in the current World (the script command "click PATH").
bool ClickButton(std::string_view path, std::string* error = nullptr);

}  // namespace tug
