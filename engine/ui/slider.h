#pragma once
// Slider: a value between minValue and maxValue shown by a fill and a handle, set by dragging.
//
// The fill rectangle is stretched from the start of its parent to the value (or, when the fill
// graphic is an Image of type Filled, its fillAmount follows the value); the handle's anchors sit
// at the value. A press on the slider moves the value to the pointer (a press on the handle keeps
// the offset from its middle) and every drag moves it on, with no drag threshold. value() always
// reads clamped to the range (and rounded with wholeNumbers), also right after the range changed.
#include "engine/core/object.h"
#include "engine/ui/event_data.h"
#include "engine/ui/selectable.h"
#include "engine/ui/value_event.h"

namespace tug {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
  public:
    Slider();

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;

    float value() const;
    /// Sets the value (clamped, rounded with wholeNumbers); runs onValueChanged when it changed.
    void setValue(float value);
    /// Same, without running onValueChanged.
    void SetValueWithoutNotify(float value);
    /// The value as 0..1 of the range (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float value);

    float minValue() const { return minValue_; }
    void setMinValue(float value);
    float maxValue() const { return maxValue_; }
    void setMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool value);

    /// Runs with the new value whenever it changes.
    ValueEvent<float> onValueChanged;

    /// Puts the fill and the handle where the value is (also done every frame by the UISystem).
    void UpdateVisuals();
    void RefreshState() override;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEnable() override;

    static void Reflect(TypeBuilder<Slider>& t);

  private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    int axis() const;
    bool reversed() const;
    bool MayDrag(const PointerEventData& eventData) const;
    void UpdateDrag(const PointerEventData& eventData);
    RectTransform* ClickRect() const;

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    Vector2 offset_{};
};

}  // namespace tug
