#pragma once
// ButtonScale: a press-and-release scale animation for a button. Pressing grows the target to
// the pressed scale; releasing, or dragging off while pressed, shrinks it back to rest; dragging
// back on while still pressed grows it again. The tween runs at _scaleSpeed scale units per
// second of unscaled time, so it works while the game is paused.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_data.h"

namespace tug::Vesk::Rate {

class ButtonScale : public Component,
                    public IPointerDownHandler,
                    public IPointerUpHandler,
                    public IPointerEnterHandler,
                    public IPointerExitHandler,
                    public IPointerClickHandler {
  public:
    // ---- fields ----
    /// The transform scaled; this object's own when left empty.
    Ref<Transform> _tfTarget;
    /// x: resting scale, y: pressed scale.
    Vector2 _scaleValue{1.0f, 1.1f};
    /// Scale units per second.
    float _scaleSpeed = 1.0f;
    /// Declared; not read.
    bool _playSound = true;
    /// The pointer is pressed on the button.
    bool _isDown = false;
    /// The running scale tween.
    Tween _tween;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<ButtonScale>& t);

  private:
    void ScaleTo(float target);
};

}  // namespace tug::Vesk::Rate
