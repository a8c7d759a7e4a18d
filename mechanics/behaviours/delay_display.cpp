/*
 * Keeps a handle to one scale tween and replaces it at each enable, using the transform stored by
 * Awake.
 */
#include "mechanics/behaviours/delay_display.h"

#include "engine/core/reflect.h"
#include "engine/tween/shortcuts.h"

namespace tug {

TUG_COMPONENT(DelayDisplay, Component)

void DelayDisplay::Awake() {
    rectTransform = transform();
}

void DelayDisplay::OnEnable() {
    Transform* element = rectTransform.get();
    if (element == nullptr) return;
    // Without this, an unfinished pop would drive the same scale.
    pop_.Kill(false);
    element->setLocalScale({0.0f, 0.0f, 0.0f});
    pop_ = DOScale(element, 1.0f, kShowDuration).SetEase(Ease::OutBack).SetDelay(kShowDelay);
}

}  // namespace tug
