/*
 * Builds tweens for widget values. Each shortcut hands Make a getter and a setter for one
 * property, and Make wraps both in a weak check on the widget, then ties the tween to the widget
 * and its object.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/core/game_object.h"

namespace tug {
namespace {

// Getter and setter read through a Ref, so a tween that outlives its widget does nothing.
template <class T, class W, class Get, class Set>
Tween Make(W* widget, Get get, Set set, T to, float duration) {
    Ref<W> ref(widget);
    Tween tween = DOTween::To([ref, get]() { return ref ? get(*ref.get()) : T{}; },
                              [ref, set](T v) {
                                  if (ref) set(*ref.get(), v);
                              },
                              to, duration);
    // A null widget still yields a tween, but one with no target or link; its getter gives T{} and
    // its setter writes nothing.
    if (widget != nullptr) tween.SetTarget(widget).SetLink(widget->gameObject());
    return tween;
}

}  // namespace

Tween DOFade(CanvasGroup* group, float to, float duration) {
    return Make<float>(
        group, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float v) { g.alpha = v; },
        to, duration);
}

// Touches only the alpha channel, so the red, green and blue set elsewhere during the fade are
// kept, whereas DOColor overwrites all four.
Tween DOFade(Graphic* graphic, float to, float duration) {
    return Make<float>(
        graphic, [](Graphic& g) { return g.color.a; }, [](Graphic& g, float v) { g.color.a = v; },
        to, duration);
}

Tween DOColor(Graphic* graphic, Color to, float duration) {
    return Make<Color>(
        graphic, [](Graphic& g) { return g.color; }, [](Graphic& g, Color v) { g.color = v; }, to,
        duration);
}

Tween DOValue(Slider* slider, float to, float duration) {
    return Make<float>(
        slider, [](Slider& s) { return s.value(); }, [](Slider& s, float v) { s.setValue(v); }, to,
        duration);
}

Tween DOFillAmount(UI::Image* image, float to, float duration) {
    return Make<float>(
        image, [](UI::Image& i) { return i.fillAmount; },
        [](UI::Image& i, float v) { i.fillAmount = v; }, to, duration);
}

}  // namespace tug
