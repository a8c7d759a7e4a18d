/*
 * Moves a content rectangle behind a view rectangle in response to drags, the wheel, leftover
 * speed and direct setters. Work on either rectangle starts with UpdateBounds, which caches both
 * boxes in the view's local space; CalculateOffset then reads those caches to tell how far a
 * proposed move leaves the view uncovered. The pointer handlers place the content at once, while
 * LateUpdate glides or springs it when no drag is on and measures its speed during one. Normalized
 * positions are worked out from the same boxes, so they follow changes of size as well as
 * movement.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_kinds.h"
#include "engine/ui/ui_system.h"

namespace tug {
namespace {

// The lambda runs once during static initialization to register the enum's names; the bool exists
// to trigger it, and Reflect mentions it so that it counts as used.
const bool kNames = [] {
    EnumNames<MovementType>::Register({{"Unrestricted", MovementType::Unrestricted},
                                       {"Elastic", MovementType::Elastic},
                                       {"Clamped", MovementType::Clamped}});
    return true;
}();

// Returns a reference, so the per-axis loops can write x or y through an index.
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float At(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

/// A critically damped spring from `current` toward `target` (speed kept in `velocity`).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps omega finite when the smoothing time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the output lies beyond the target as seen from the start, for example from 0
    // toward 10 with an output of 11. The speed then becomes 0, so the content doesn't swing back.
    if ((target - current > 0.0f) == (output > target)) {  // overshot: stop on the target
        output = target;
        velocity = dt > 0.0f ? (output - target) / dt : 0.0f;
    }
    return output;
}

/// `from`'s local space in `to`'s local space (from must be below to; else through the screen).
Affine2 RelativeAffine(const Transform& from, const Transform& to) {
    // Each step up prepends one parent's transform, so the walk needs no canvas; the same object
    // for both gives the identity.
    Affine2 m = Affine2::Identity();
    for (const Transform* t = &from; t != nullptr; t = t->parent()) {
        if (t == &to) return m;
        m = UISystem::LocalAffine(*t) * m;
    }
    Affine2 fromScreen;
    Affine2 toScreen;
    UISystem::LocalToScreen(from, fromScreen);
    UISystem::LocalToScreen(to, toScreen);
    return toScreen.Inverse() * fromScreen;
}

}  // namespace

TUG_COMPONENT(ScrollRect, Component)

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
    (void)kNames;
    t.field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("elasticity", &ScrollRect::elasticity)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .field("onValueChanged", &ScrollRect::onValueChanged);
}

// Without a viewport the object's own rectangle is the view. The result can be null, which
// UpdateBounds checks for.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return ui_detail::AsRect(transform());
}

bool ScrollRect::Active() const {
    return isActiveAndEnabled() && content.get() != nullptr;
}

// Const because it writes only cached boxes, which lets getters refresh them. Without a view the
// old boxes stay; without content its box equals the view's, so nothing counts as out of place.
void ScrollRect::UpdateBounds() const {
    const RectTransform* view = viewRect();
    if (view == nullptr) return;
    const Rect v = view->rect();
    viewBounds_ = {{v.x, v.y}, {v.xMax(), v.yMax()}};
    const RectTransform* c = content.get();
    if (c == nullptr) {
        contentBounds_ = viewBounds_;
        return;
    }
    const Affine2 m = RelativeAffine(*c, *view);
    const Rect r = c->rect();
    // All four corners are taken because a rotated or flipped content has its extremes at
    // different ones.
    const Vector2 corners[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.yMax()}),
                                m.Apply({r.xMax(), r.yMax()}), m.Apply({r.xMax(), r.y})};
    Bounds b{corners[0], corners[0]};
    for (const Vector2& p : corners) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    // Content smaller than the view counts as the view's size, grown around its pivot, so it
    // rests at its pivot's side instead of floating.
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = At(viewBounds_.size(), axis) - At(b.size(), axis);
        // With a view 300 high, content 100 high and pivot y 1, the excess of 200 all goes below:
        // the top edge stays and the bottom drops by 200.
        if (excess > 0.0f) {
            At(b.min, axis) -= excess * At(c->pivot, axis);
            At(b.max, axis) += excess * (1.0f - At(c->pivot, axis));
        }
    }
    contentBounds_ = b;
}

// Returns the correction to add after moving the content by `delta`, zero on axes that are off or
// still covered. For a view of 0..100 and content of 0..300, a delta of 20 gives -20, and -220
// leaves the far edge at 80 and gives 20. The boxes must match the content's current position.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        const float min = At(contentBounds_.min, axis) + At(delta, axis);
        const float max = At(contentBounds_.max, axis) + At(delta, axis);
        const float minOffset = At(viewBounds_.min, axis) - min;
        const float maxOffset = At(viewBounds_.max, axis) - max;
        if (minOffset < -0.001f) {
            At(offset, axis) = minOffset;
        } else if (maxOffset > 0.001f) {
            At(offset, axis) = maxOffset;
        }
    }
    return offset;
}

// Turns a distance past the edge into a shorter one that approaches the view's size but never
// reaches it: 100 past in a view of 100 gives about 35.5. The sign is kept.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0.0f ? -1.0f : 1.0f);
}

// Axes that are switched off keep their current value, and an unchanged position returns before
// the event, so listeners hear only of real moves.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.get();
    if (c == nullptr) return;
    const Vector2 current = c->anchoredPosition;
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position == current) return;
    c->anchoredPosition = position;
    UpdateBounds();
    onValueChanged.Invoke(normalizedPosition());
}

// A left press stops a glide before any drag begins. Elastic content that is out of bounds still
// springs back, since LateUpdate also acts on the offset alone.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left || !Active()) return;
    UpdateBounds();
    pointerStartLocal_ = {};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        viewRect(), eventData.position, eventData.pressEventCamera, pointerStartLocal_);
    // Together with pointerStartLocal_ this is the fixed origin of the drag; OnDrag measures from
    // it instead of adding up steps, so the rubber band's shortening does not accumulate.
    contentStartPosition_ = content->anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || eventData.button != PointerButton::Left || !Active()) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            viewRect(), eventData.position, eventData.pressEventCamera, local)) {
        return;
    }
    UpdateBounds();
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // The boxes describe the content where it is now, so the offset is asked for the step from
    // there, not from the drag's start.
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition);
    position += offset;
    if (movementType == MovementType::Elastic) {
        // Past the edge the content follows the pointer less and less.
        for (int axis = 0; axis < 2; ++axis) {
            if (At(offset, axis) != 0.0f) {
                // The position is already back on the edge here. An offset of -100 in a view of
                // 100 therefore leaves the content about 35.5 past it.
                At(position, axis) -= RubberDelta(At(offset, axis), At(viewBounds_.size(), axis));
            }
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    // velocity_ is kept, so LateUpdate carries the content on from the drag's speed.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    if (!Active()) return;
    UpdateBounds();
    Vector2 delta = eventData.scrollDelta;
    // A notch away from the user moves the content down, showing what is above.
    delta.y *= -1.0f;
    // With one axis in use, the stronger wheel direction drives it, so a sideways wheel can still
    // scroll a vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    Vector2 position = content->anchoredPosition + delta * scrollSensitivity;
    // Only Clamped is corrected at once; Elastic may overshoot here and is pulled back by
    // LateUpdate.
    if (movementType == MovementType::Clamped) {
        position += CalculateOffset(position - content->anchoredPosition);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (c == nullptr) return;
    UpdateBounds();
    // Unscaled time keeps scrolling alive while the game's time scale is zero.
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset({});
    if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{}) && dt > 0.0f) {
        Vector2 position = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            // An elastic axis out of bounds springs to its edge whether or not inertia is on;
            // speeds below 1 are dropped so the motion ends.
            if (movementType == MovementType::Elastic && At(offset, axis) != 0.0f) {
                float speed = At(velocity_, axis);
                At(position, axis) = SmoothDamp(At(c->anchoredPosition, axis),
                                                At(c->anchoredPosition, axis) + At(offset, axis),
                                                speed, elasticity, dt);
                if (std::fabs(speed) < 1.0f) speed = 0.0f;
                At(velocity_, axis) = speed;
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second, whatever the frame
                // rate. With a rate of 0.25 and dt of 0.5, a speed of 400 becomes 200 and moves
                // the content 100.
                At(velocity_, axis) *= std::pow(decelerationRate, dt);
                if (std::fabs(At(velocity_, axis)) < 1.0f) At(velocity_, axis) = 0.0f;
                At(position, axis) += At(velocity_, axis) * dt;
            } else {
                At(velocity_, axis) = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped) {
            position += CalculateOffset(position - c->anchoredPosition);
        }
        SetContentAnchoredPosition(position);
    }
    // Blends in the speed since the last LateUpdate to smooth out jitter. Moving 10 units in 0.02
    // seconds is 500 per second; at weight 0.2, a speed of 0 becomes 100. From 0.1 seconds up the
    // new speed replaces the old.
    if (dragging_ && inertia && dt > 0.0f && havePrev_) {
        const Vector2 newVelocity = (c->anchoredPosition - prevPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, newVelocity, std::min(1.0f, dt * 10.0f));
    }
    // Stored outside drags too, so a drag's first frame has a fresh position to compare with.
    prevPosition_ = c->anchoredPosition;
    havePrev_ = true;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
    // Without this, a drag after re-enabling could take its speed from a position recorded long
    // before.
    havePrev_ = false;
}

// ---- normalized position ----

float ScrollRect::NormalizedAlong(int axis) const {
    UpdateBounds();
    const float contentSize = At(contentBounds_.size(), axis);
    const float viewSize = At(viewBounds_.size(), axis);
    const float contentMin = At(contentBounds_.min, axis);
    const float viewMin = At(viewBounds_.min, axis);
    // Nothing is hidden here, so the answer is just one end or the other, and the division below
    // never sees zero.
    if (contentSize <= viewSize) return viewMin > contentMin ? 1.0f : 0.0f;
    // 0 means the lower or left edges meet, 1 the upper or right ones. A view of 0..100 over
    // content of -50..250 gives 50 / 200 = 0.25.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

// The inverse of NormalizedAlong. It writes the position directly, so it also works on an axis the
// user cannot scroll, and `value` is not limited to 0..1.
void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* c = content.get();
    if (c == nullptr) return;
    UpdateBounds();
    const float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
    const float wantedMin = At(viewBounds_.min, axis) - value * hidden;
    const float shift = wantedMin - At(contentBounds_.min, axis);
    if (std::fabs(shift) <= 0.01f) return;
    At(c->anchoredPosition, axis) += shift;
    // Stops a running glide from carrying the content away from the requested place.
    At(velocity_, axis) = 0.0f;
    UpdateBounds();
    onValueChanged.Invoke(normalizedPosition());
}

Vector2 ScrollRect::normalizedPosition() const {
    return {NormalizedAlong(0), NormalizedAlong(1)};
}

// The axes are set in turn, so onValueChanged can fire twice, the first time with the old y.
void ScrollRect::setNormalizedPosition(Vector2 value) {
    SetNormalized(value.x, 0);
    SetNormalized(value.y, 1);
}

float ScrollRect::horizontalNormalizedPosition() const {
    return NormalizedAlong(0);
}

void ScrollRect::setHorizontalNormalizedPosition(float value) {
    SetNormalized(value, 0);
}

float ScrollRect::verticalNormalizedPosition() const {
    return NormalizedAlong(1);
}

void ScrollRect::setVerticalNormalizedPosition(float value) {
    SetNormalized(value, 1);
}

// True while speed remains or the content is out of bounds, the same two conditions that make
// LateUpdate move it; a drag in progress does not count.
bool ScrollRect::animating() const {
    if (content.get() == nullptr || dragging_) return false;
    UpdateBounds();
    return velocity_ != Vector2{} || CalculateOffset({}) != Vector2{};
}

}  // namespace tug
