/*
 * Keeps a number between two limits and shows it by moving the anchors of a fill and a handle
 * rectangle. Value changes from code and from the pointer meet in Set, which clamps, stores,
 * redraws and then notifies. A drag travels from screen point to local point to a 0 to 1 fraction
 * in UpdateDrag, and UpdateVisuals turns the value back into such a fraction for the anchors.
 * Press and highlight behaviour comes from Selectable, whose per-frame RefreshState also serves
 * here to redraw.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform_utility.h"

namespace tug {
namespace {

const bool kNames = [] {
    EnumNames<SliderDirection>::Register({{"LeftToRight", SliderDirection::LeftToRight},
                                          {"RightToLeft", SliderDirection::RightToLeft},
                                          {"BottomToTop", SliderDirection::BottomToTop},
                                          {"TopToBottom", SliderDirection::TopToBottom}});
    return true;
}();

float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

}  // namespace

TUG_COMPONENT(Slider, Selectable)

void Slider::Reflect(TypeBuilder<Slider>& t) {
    (void)kNames;
    // Binds the stored members directly, so values written this way skip Set and its event.
    // OnEnable and value() clamp for that reason.
    t.field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("direction", &Slider::direction)
        .field("minValue", &Slider::minValue_)
        .field("maxValue", &Slider::maxValue_)
        .field("wholeNumbers", &Slider::wholeNumbers_)
        .field("value", &Slider::value_)
        .field("onValueChanged", &Slider::onValueChanged)
        .method("SetValue", &Slider::setValue);
}

Slider::Slider() = default;

// The limits are sorted first, so minValue_ may be the larger one. In a range of 0 to 10 with
// whole numbers, 3.6 becomes 4 and 12 becomes 10.
float Slider::ClampValue(float v) const {
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    float out = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers_) out = std::round(out);
    return out;
}

// Clamped on reading as well, because value_ can lie outside the limits until the next Set or
// OnEnable.
float Slider::value() const {
    return ClampValue(value_);
}

void Slider::setValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    const float clamped = ClampValue(v);
    // An unchanged value neither redraws nor notifies, which also ends the loop when a listener
    // sets the same value again.
    if (value_ == clamped) return;
    value_ = clamped;
    // Redrawn before the event, so listeners find the handle already in place.
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(clamped);
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero below. Reversed limits work: with min 10 and max 0, a
    // value of 2.5 gives -7.5 / -10 = 0.75.
    if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
    return Mathf::Clamp01((value() - minValue_) / (maxValue_ - minValue_));
}

// The fraction is clamped, then mapped and rounded by Set: 0.25 of 0 to 10 is 2.5, or 3 with whole
// numbers.
void Slider::setNormalizedValue(float v) {
    setValue(Mathf::LerpUnclamped(minValue_, maxValue_, Mathf::Clamp01(v)));
}

void Slider::setMinValue(float v) {
    if (minValue_ == v) return;
    minValue_ = v;
    Set(value_, true);
    // Needed even when Set changes nothing, since the fraction depends on the limits: 5 in 0 to 10
    // sits at 0.5, but at about 0.17 once min is 4.
    UpdateVisuals();
}

void Slider::setMaxValue(float v) {
    if (maxValue_ == v) return;
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::setWholeNumbers(bool v) {
    if (wholeNumbers_ == v) return;
    wholeNumbers_ = v;
    // Switching rounding on can move the stored value, for example from 2.4 to 2, and then
    // listeners are told.
    Set(value_, true);
    UpdateVisuals();
}

int Slider::axis() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft
               ? 0
               : 1;
}

bool Slider::reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Stored directly instead of through Set, so enabling raises no event.
    value_ = ClampValue(value_);
    UpdateVisuals();
}

// Redrawing on each refresh shows changes to public members such as direction or fillRect, which
// have no setter to react.
void Slider::RefreshState() {
    UpdateVisuals();
    Selectable::RefreshState();
}

void Slider::UpdateVisuals() {
    const float v = normalizedValue();
    const int a = axis();
    if (RectTransform* fill = fillRect.get()) {
        Vector2 anchorMin{0.0f, 0.0f};
        Vector2 anchorMax{1.0f, 1.0f};
        auto* image = fill->gameObject()->GetComponent<UI::Image>();
        // A Filled image is cut by its fillAmount, so its rectangle keeps the full stretch;
        // shrinking the anchors too would apply the value twice.
        if (image != nullptr && image->type == ImageType::Filled) {
            image->fillAmount = v;
        } else if (reversed()) {
            // At a value of 0.25 the fill spans 0.75 to 1 when reversed, and 0 to 0.25 otherwise.
            At(anchorMin, a) = 1.0f - v;
        } else {
            At(anchorMax, a) = v;
        }
        fill->anchorMin = anchorMin;
        fill->anchorMax = anchorMax;
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 anchorMin{0.0f, 0.0f};
        Vector2 anchorMax{1.0f, 1.0f};
        const float at = reversed() ? 1.0f - v : v;
        // Equal anchors pin the handle to one point along the slider, while across it the anchors
        // still span the whole parent.
        At(anchorMin, a) = at;
        At(anchorMax, a) = at;
        handle->anchorMin = anchorMin;
        handle->anchorMax = anchorMax;
    }
}

// Prefers the handle's parent because the handle's anchors are fractions of that rectangle, so
// pointer and handle are measured along the same length. The result can be null, which UpdateDrag
// checks.
RectTransform* Slider::ClickRect() const {
    if (RectTransform* handle = handleRect.get()) {
        if (auto* parent = dynamic_cast<RectTransform*>(handle->parent())) return parent;
    }
    if (RectTransform* fill = fillRect.get()) {
        if (auto* parent = dynamic_cast<RectTransform*>(fill->parent())) return parent;
    }
    return dynamic_cast<RectTransform*>(transform());
}

// Tested on every drag event as well as on the press, so switching the slider off in mid-drag
// stops it from following the pointer.
bool Slider::MayDrag(const PointerEventData& eventData) const {
    return isActiveAndEnabled() && IsInteractable() && eventData.button == PointerButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* clickRect = ClickRect();
    if (clickRect == nullptr) return;
    const Rect r = clickRect->rect();
    const int a = axis();
    const float length = a == 0 ? r.width : r.height;
    // An empty track has no fraction to compute and would divide by zero.
    if (length <= 0.0f) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            clickRect, eventData.position, eventData.pressEventCamera, local)) {
        return;
    }
    local -= offset_;
    const float start = a == 0 ? r.x : r.y;
    // With a track starting at -100 and 200 long, a local x of 50 gives 150 / 200 = 0.75, or 0.25
    // when reversed. Points beyond the ends clamp to 0 or 1.
    const float t = Mathf::Clamp01(((a == 0 ? local.x : local.y) - start) / length);
    setNormalizedValue(reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    // Cleared on each press, or a click on the track would be shifted by the previous grab of the
    // handle.
    offset_ = {};
    // Pressed on the handle: keep where on it, so the value does not jump.
    if (RectTransform* handle = handleRect.get()) {
        if (RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position,
                                                               eventData.pressEventCamera)) {
            Vector2 inHandle;
            RectTransformUtility::ScreenPointToLocalPointInRectangle(
                handle, eventData.position, eventData.pressEventCamera, inHandle);
            // UpdateDrag subtracts this, so the handle's centre keeps its distance from the
            // pointer. Returning here leaves the value alone until the pointer moves.
            offset_ = inHandle - handle->rect().center();
            return;
        }
    }
    UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    // Without the threshold the handle follows from the first small movement instead of lagging
    // and then jumping.
    eventData.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    UpdateDrag(eventData);
}

}  // namespace tug
