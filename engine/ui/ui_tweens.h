#pragma once
// Tween shortcuts for widgets. Each tween targets the widget and is linked to its object, so it
// dies with it and DOTween::Kill(widget) finds it.
//
//   DOFade(panelGroup, 1.0f, 0.3f).SetEase(Ease::OutQuad);
//   DOValue(loadingBar, loadingBar->maxValue(), 2.0f);
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

namespace tug {

/// CanvasGroup alpha to `to` over `duration` seconds.
Tween DOFade(CanvasGroup* group, float to, float duration);
/// A graphic's colour alpha to `to`.
Tween DOFade(Graphic* graphic, float to, float duration);
Tween DOColor(Graphic* graphic, Color to, float duration);
/// A slider's value (clamped to its range on every step; onValueChanged runs).
Tween DOValue(Slider* slider, float to, float duration);
Tween DOFillAmount(UI::Image* image, float to, float duration);

}  // namespace tug
