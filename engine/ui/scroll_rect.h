#pragma once
// ScrollRect: a scroll view. Its content moves inside its viewport by dragging and by the mouse
// wheel.
//
// Dragging moves the content with the pointer (in viewport units). Past the content's edge an
// Elastic view lets it go with growing resistance and springs back when released (over about
// `elasticity` seconds); a Clamped view stops at the edge. With inertia a released content glides
// on, its speed falling by decelerationRate per second. Each wheel notch moves the content by
// scrollSensitivity units (a notch away from the user shows what is above). Everything runs on
// unscaled time in LateUpdate. normalizedPosition is 0 at the left / bottom, 1 at the right / top.
// A scroll view does not check CanvasGroup interactable (only Selectables do).
#include "engine/core/object.h"
#include "engine/ui/event_data.h"
#include "engine/ui/value_event.h"

namespace tug {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    Ref<RectTransform> content;
    /// The visible area; this object's own RectTransform when left empty.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Elastic: seconds the content takes to spring back.
    float elasticity = 0.1f;
    bool inertia = true;
    /// Share of the glide speed kept after one second.
    float decelerationRate = 0.135f;
    /// Units per wheel notch.
    float scrollSensitivity = 1.0f;

    /// Units per second of the glide.
    Vector2 velocity() const { return velocity_; }
    void setVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() const;
    void setNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float value);

    /// Runs with normalizedPosition whenever the content moves.
    ValueEvent<Vector2> onValueChanged;

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    void LateUpdate() override;
    void OnDisable() override;
    /// Gliding on or springing back inside its view.
    bool animating() const override;

    static void Reflect(TypeBuilder<ScrollRect>& t);

  private:
    struct Bounds {
        Vector2 min{};
        Vector2 max{};
        Vector2 size() const { return max - min; }
    };
    RectTransform* viewRect() const;
    bool Active() const;
    /// The content's and the view's boxes in viewport units.
    void UpdateBounds() const;
    /// How far the content must move (after moving by `delta`) to be back inside.
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalized(float value, int axis);
    float NormalizedAlong(int axis) const;
    static float RubberDelta(float overStretching, float viewSize);

    mutable Bounds contentBounds_;
    mutable Bounds viewBounds_;
    Vector2 velocity_{};
    Vector2 pointerStartLocal_{};
    Vector2 contentStartPosition_{};
    Vector2 prevPosition_{};
    bool dragging_ = false;
    bool havePrev_ = false;
};

}  // namespace tug
