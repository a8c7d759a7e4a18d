/*
 * Holds the colour state that drawable UI elements share and steps its fades. CrossFadeColor only
 * records the two ends and the duration; TickFade then moves tint_ a little on each call, and
 * DrawnColor multiplies that tint into color when the element draws. The canvas and the rectangle
 * are looked up from the transform on each call rather than stored, so giving the object another
 * parent needs no update here.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_kinds.h"
#include "engine/ui/ui_system.h"

namespace tug {

TUG_COMPONENT(Graphic, Component)

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

TextureId UIDrawContext::TextureFor(const std::shared_ptr<const Image>& image) const {
    return system_.TextureFor(image);
}

void UIDrawContext::Submit(const GeometryBatch& batch, TextureId texture) const {
    system_.Submit(batch, texture);
}

Graphic::Graphic() = default;
Graphic::~Graphic() = default;

RectTransform* Graphic::rectTransform() const {
    return ui_detail::AsRect(transform());
}

void Graphic::Awake() {
    if (rectTransform() == nullptr) gameObject()->AddComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    for (Transform* t = transform(); t != nullptr; t = t->parent()) {
        if (auto* c = ui_detail::Find<Canvas>(t->gameObject(), ui_detail::kCanvas)) return c;
    }
    return nullptr;
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    if (!useAlpha) target.a = tint_.a;
    if (duration <= 0.0f) {
        tint_ = target;
        fading_ = false;
        return;
    }
    // Starting again would set fadeElapsed_ back to 0, so a caller that repeats the same target
    // every frame would never reach it.
    if (fading_ && fadeTo_ == target) return;  // already on its way there
    fadeFrom_ = tint_;
    fadeTo_ = target;
    fadeDuration_ = duration;
    fadeElapsed_ = 0.0f;
    fadeUnscaled_ = ignoreTimeScale;
    fading_ = true;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    Color target = tint_;
    target.a = alpha;
    CrossFadeColor(target, duration, ignoreTimeScale, true);
}

Color Graphic::DrawnColor(float groupAlpha) const {
    Color c = color * tint_;
    c.a *= groupAlpha;
    return c;
}

void Graphic::TickFade(float deltaTime, float unscaledDeltaTime) {
    if (!fading_) return;
    fadeElapsed_ += fadeUnscaled_ ? unscaledDeltaTime : deltaTime;
    const float t = Mathf::Clamp01(fadeElapsed_ / fadeDuration_);
    tint_ = Color::Lerp(fadeFrom_, fadeTo_, t);
    // Ends on the exact target rather than on an interpolated value.
    if (t >= 1.0f) {
        tint_ = fadeTo_;
        fading_ = false;
    }
}

}  // namespace tug
