/*
 * Keeps a few pointer flags per widget, derives one selection state from them and shows that state
 * as a tint. Pointer events and setInteractable change a flag and then call EvaluateAndTransition,
 * which compares currentSelectionState with the state last shown and passes changes to
 * DoStateTransition. RefreshState makes the same comparison without an event, which catches
 * changes such as a CanvasGroup being switched. Enabled widgets also stand in a shared registry of
 * raw pointers, so they must leave it before they die. Button adds a click on top of this and does
 * not affect the state.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace tug {
namespace {

const bool kNames = [] {
    EnumNames<Transition>::Register(
        {{"None", Transition::None}, {"ColorTint", Transition::ColorTint}});
    return true;
}();

// The function-local static is built on first use, so it is ready whatever the order of static
// initialisation. The pointers are not owned.
std::vector<Selectable*>& Registry() {
    static std::vector<Selectable*> selectables;
    return selectables;
}

}  // namespace

TUG_COMPONENT(Selectable, Component)
TUG_COMPONENT(Button, Selectable)

void FieldCodec<ColorBlock>::Read(const nlohmann::json& j, ColorBlock& out, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Fail("wrong type: expected colours {\"normalColor\", \"pressedColor\", ...}" +
                 detail::Got(j));
    }
    // Only the keys present are written, so a block holding just pressedColor leaves the other
    // members of `out` as they were.
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        const std::string& k = it.key();
        if (k == "normalColor") {
            FieldCodec<Color>::Read(*it, out.normalColor, ctx);
        } else if (k == "highlightedColor") {
            FieldCodec<Color>::Read(*it, out.highlightedColor, ctx);
        } else if (k == "pressedColor") {
            FieldCodec<Color>::Read(*it, out.pressedColor, ctx);
        } else if (k == "selectedColor") {
            FieldCodec<Color>::Read(*it, out.selectedColor, ctx);
        } else if (k == "disabledColor") {
            FieldCodec<Color>::Read(*it, out.disabledColor, ctx);
        } else if (k == "colorMultiplier") {
            FieldCodec<float>::Read(*it, out.colorMultiplier, ctx);
        } else if (k == "fadeDuration") {
            FieldCodec<float>::Read(*it, out.fadeDuration, ctx);
        } else {
            ctx.Fail("unknown key '" + k +
                     "' in colours; expected normalColor, highlightedColor, pressedColor, "
                     "selectedColor, disabledColor, colorMultiplier, fadeDuration");
        }
    }
}

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    (void)kNames;
    // Binds the member itself rather than setInteractable, so a write through it changes no tint
    // at once; RefreshState picks up the difference.
    t.field("interactable", &Selectable::interactable_)
        .field("transition", &Selectable::transition)
        .field("colors", &Selectable::colors)
        .field("targetGraphic", &Selectable::targetGraphic);
}

void Button::Reflect(TypeBuilder<Button>& t) {
    t.field("onClick", &Button::onClick).method("Press", &Button::Press);
}

Selectable::Selectable() = default;

Selectable::~Selectable() {
    // Covers destruction while still listed, which would leave a dangling pointer in the registry.
    if (listed_) std::erase(Registry(), this);
}

// Returns the live list, not a copy. Enabling or disabling a selectable while looping over it can
// invalidate the iterators.
const std::vector<Selectable*>& Selectable::allSelectables() {
    return Registry();
}

void Selectable::OnEnable() {
    if (!listed_) {
        Registry().push_back(this);
        listed_ = true;
    }
    // Instant, so a widget that appears disabled does not fade into that look.
    EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
    if (listed_) {
        std::erase(Registry(), this);
        listed_ = false;
    }
    // The matching exit or release may not arrive while disabled, so both flags are dropped here.
    pointerInside_ = false;
    pointerDown_ = false;
    DoStateTransition(SelectionState::Normal, true);
    // Must follow DoStateTransition, which sets the flag; clearing it makes the next evaluation
    // apply its state even if that is Normal again.
    haveShown_ = false;
}

void Selectable::setInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    // Forgets the press, so switching back on under a held button shows Highlighted rather than
    // Pressed.
    if (!value) pointerDown_ = false;
    if (isActiveAndEnabled()) EvaluateAndTransition(false);
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroupsOf(gameObject()).interactable;
}

// The order of the tests is the priority. A pointer pressed here and slid off gives Normal, and
// sliding back gives Pressed again, because the press is kept until release.
SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransition(bool instant) {
    const SelectionState state = currentSelectionState();
    if (haveShown_ && state == shown_ && !instant) return;
    DoStateTransition(state, instant);
}

void Selectable::RefreshState() {
    if (!isActiveAndEnabled()) return;
    if (!haveShown_ || currentSelectionState() != shown_) EvaluateAndTransition(false);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    // Recorded before the early returns below. Otherwise a widget without a tint or graphic would
    // look changed to RefreshState on every call.
    shown_ = state;
    haveShown_ = true;
    if (transition != Transition::ColorTint) return;
    Graphic* graphic = targetGraphic.get();
    // An expired reference is not replaced by the object's own graphic; such a widget simply shows
    // no tint.
    if (graphic == nullptr && !targetGraphic.expired()) {
        // Never set: the graphic on the same object (it may have been added after this one).
        graphic = GetComponent<Graphic>();
        if (graphic != nullptr) targetGraphic = graphic;
    }
    if (graphic == nullptr) return;
    Color tint = colors.normalColor;
    switch (state) {
        case SelectionState::Normal:
            tint = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            tint = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = colors.pressedColor;
            break;
        case SelectionState::Selected:
            tint = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            tint = colors.disabledColor;
            break;
    }
    const float m = colors.colorMultiplier;
    // The multiplier scales alpha too, and nothing is clamped here: 0.7843 at a multiplier of 2
    // becomes 1.5686.
    tint = {tint.r * m, tint.g * m, tint.b * m, tint.a * m};
    graphic->CrossFadeColor(tint, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    // A press while not interactable is not remembered, so becoming interactable under a held
    // button does not show Pressed.
    if (eventData.button != PointerButton::Left || !IsInteractable()) return;
    pointerDown_ = true;
    EvaluateAndTransition(false);
}

// Unlike the press, a release counts even when not interactable, so the flag cannot stay set after
// the button is up.
void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    pointerDown_ = false;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerEnter(PointerEventData& /*eventData*/) {
    // Tracked even while not interactable, so the widget shows Highlighted as soon as interaction
    // returns under the pointer.
    pointerInside_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerExit(PointerEventData& /*eventData*/) {
    pointerInside_ = false;
    EvaluateAndTransition(false);
}

// ---- Button ----

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    Press();
}

// Holds the checks for both routes, since a call from code does not pass through OnPointerClick.
void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace tug
