#pragma once
// Selectable and Button: widgets that respond to the pointer and show it with a colour tint.
//
// A Selectable is interactable when its own switch is on and every CanvasGroup above it allows
// interaction. Its state is Disabled when not interactable, Pressed while the pointer that went
// down on it is held over it, Highlighted while the pointer is over it, else Normal. With the
// ColorTint transition its target graphic's tint fades to the state's colour times
// colorMultiplier over fadeDuration seconds of unscaled time.
//
// A Button's onClick runs on a click: a press and a release on the same button, not turned into
// a drag, while it is interactable.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/event_data.h"

namespace tug {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1.0f};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1.0f};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1.0f};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.5020f};
    float colorMultiplier = 1.0f;
    /// Seconds of unscaled time.
    float fadeDuration = 0.1f;
    bool operator==(const ColorBlock&) const = default;
};

template <>
struct FieldCodec<ColorBlock> {
    static void Read(const nlohmann::json& j, ColorBlock& out, LoadContext& ctx);
};

enum class Transition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    Selectable();
    ~Selectable() override;

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    /// The graphic tinted; the Graphic on the same object when left empty.
    Ref<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    void setInteractable(bool value);
    /// Its own switch and every CanvasGroup above allow interaction.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    /// Pointer inside / pressed (as last reported by the event system).
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    /// Applies the current state's tint when it changed (CanvasGroup switches, interactable);
    /// called every frame by the UISystem before layout.
    virtual void RefreshState();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;

    /// Enabled selectables on active objects, in the order they were enabled. Transient.
    static const std::vector<Selectable*>& allSelectables();

    static void Reflect(TypeBuilder<Selectable>& t);

  protected:
    /// Shows `state` on the target graphic; `instant` skips the fade.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransition(bool instant);

  private:
    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool listed_ = false;
    bool haveShown_ = false;
    SelectionState shown_ = SelectionState::Normal;
};

class Button : public Selectable, public IPointerClickHandler {
  public:
    /// Raised on every click.
    Event onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    /// Clicks the button from code (what a click does, when active and interactable).
    void Press();

    static void Reflect(TypeBuilder<Button>& t);
};

}  // namespace tug
