#pragma once
// RotateByDrag: spins its object about one axis by horizontal drags of the UI pointer, then lets
// the spin run down by rotationDamping degrees per second each frame once the drag has ended.
// Drags are measured in reference pixels, referWidth across the level's designed width, so a
// swipe across the box turns it as far on every screen however many device pixels it covers.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/ui/event_data.h"

namespace tug {

enum class Axis { X = 0, Y = 1, Z = 2 };

class RotateByDrag : public Component,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
  public:
    static void Reflect(TypeBuilder<RotateByDrag>& t);

    Axis axis = Axis::Z;
    /// Reference pixels across the level's designed width (the design screen's width).
    static constexpr float kReferWidth = 512.0f;
    /// Width over height of the designed view.
    static constexpr float kDesignAspect = 0.5625f;
    /// Degrees per reference pixel of horizontal pointer movement.
    float rotationSpeed = 0.0f;
    /// How fast the spin runs down: the velocity drops by rotationDamping x frame time a frame.
    float rotationDamping = 0.0f;
    /// Degrees turned per drag event, and per frame after the release.
    float _rotationVelocity = 0.0f;
    bool _dragged = false;
    /// The axis chosen when the drag began (Z turns about -z).
    Vector3 rotationAxis{};

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void Update() override;
    /// Spinning down after a release.
    bool animating() const override { return !_dragged && _rotationVelocity != 0.0f; }

    /// Reference pixels of a horizontal movement of `devicePixels` on the screen, for this
    /// object's level as the main camera shows it (device pixels without a camera).
    float ReferencePixels(float devicePixels) const;

  private:
    /// Turns the object by -_rotationVelocity degrees about rotationAxis in its own space.
    void Turn();
};

/// Names the Axis values for content ("X", "Y", "Z").
void RegisterAxisNames();

}  // namespace tug
