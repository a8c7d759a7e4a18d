#pragma once
// InputSystem: the World's input. In PreUpdate (before Start and Update) it
//   1. latches the frame's pointer state from its PointerSource (Input reads it all frame);
//   2. sends the collider messages of the pointer:
//      - on the press, OnMouseDown to every enabled component of the topmost object whose 2D
//        collider is under the pointer (main camera ScreenToWorldPoint, Physics2D
//        OverlapPointAll on the camera's culling mask, layer 2 "Ignore Raycast" left out);
//        topmost = highest sorting layer, then order, of an enabled renderer on the object
//        (none counts as "Default", 0), then nearest to the camera, then most recently created;
//      - on every later frame while the pointer is held, OnMouseDrag (moving or not);
//      - on the release, wherever the pointer is, OnMouseUp.
//      A press that misses every collider starts nothing; if the pressed object is destroyed
//      meanwhile nothing more is sent.
//
// An overlay drawn over the whole game (a full-screen ad) can take the pointer first: it sees each
// frame's real state, and while it takes it the game sees the pointer up, no wheel and no key
// presses; a press it took stays its own until the release, and a press the game held when the
// overlay came up ends for the game with a release.
//
// Add it when setting up a World: `world.AddSystem<InputSystem>()`. The executable feeds
// source().Feed(event, Screen::height()); scripts and tests call source().Press(x, y) etc.
#include <functional>
#include <map>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/pointer_source.h"

namespace tug {

class GameObject;

class InputSystem final : public WorldSystem {
  public:
    InputSystem();
    ~InputSystem() override;

    /// The system of `world`, or null.
    static InputSystem* Find(World& world);
    /// The system of `world`, added when missing. Not from inside a system hook.
    static InputSystem& Ensure(World& world);
    /// The current World's system, or null.
    static InputSystem* Current();

    PointerSource& source() { return source_; }
    /// This frame's state (latched in PreUpdate).
    const PointerFrame& frame() const { return frame_; }

    /// Latches the state for the World's current frame; later calls in the same frame do
    /// nothing (the UI system calls it too, so the order of systems does not matter).
    void Latch(World& world);
    void PreUpdate(World& world) override;

    /// Called once a frame with the real pointer state; true: the overlay takes this frame.
    using PointerOverlay = std::function<bool(const PointerFrame& real)>;
    /// Sets the overlay (empty: none).
    void SetOverlay(PointerOverlay overlay) { overlay_ = std::move(overlay); }
    /// Asked on each press (pixels, y up); true: the press stays with the interface above the
    /// level and no collider is sent OnMouseDown (a screen that covers the level sets it).
    using PressFilter = std::function<bool(Vector2 position)>;
    /// Sets the filter of `owner` (each screen that can cover the level has its own); an empty
    /// filter removes it.
    void SetPressFilter(const std::string& owner, PressFilter filter);
    /// Whether a press at `position` would stay with the interface: any filter keeps it.
    bool KeepsPress(Vector2 position) const;

    /// The object that took the last press on a collider, while the pointer stays down.
    GameObject* pressedObject() const;
    /// Whether Input::multiTouchEnabled is set (it changes nothing: one pointer only).
    bool multiTouchEnabled = false;

  private:
    /// Hides this frame's pointer from the game when the overlay takes it.
    void ApplyOverlay();
    void DispatchColliders();
    GameObject* PickCollider() const;

    PointerSource source_;
    PointerFrame frame_;
    bool realHeld_ = false;  // the pointer is down (frame_.held is what the game is shown)
    bool gameHeld_ = false;  // the game was shown the pointer down last frame
    PointerOverlay overlay_;
    std::map<std::string, PressFilter> pressFilters_;
    bool overlayPress_ = false;  // the overlay took the press of the pointer held now
    Ref<GameObject> pressed_;
    bool dragging_ = false;  // OnMouseDown was sent; OnMouseDrag from the next frame on
};

}  // namespace tug
