#include "mechanics/fitting/canvas_auto_scale.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"

namespace tug {

TUG_COMPONENT(CanvasAutoScale, Component)

void CanvasAutoScale::Reflect(TypeBuilder<CanvasAutoScale>& t) {
    t.field("scaler", &CanvasAutoScale::scaler).field("canvas", &CanvasAutoScale::canvas);
}

void CanvasAutoScale::Awake() {
    // What the scene editor fills in when the component is attached.
    if (!canvas) canvas = GetComponent<Canvas>();
    if (!scaler) scaler = GetComponent<CanvasScaler>();

    if (Canvas* c = canvas.get()) {
        c->renderMode = RenderMode::ScreenSpaceCamera;
        c->worldCamera = Camera::main();
        c->sortingLayerName = "UI";
    } else {
        Log::Warning("CanvasAutoScale on '" + name() + "' has no Canvas");
    }
    Fit();
}

void CanvasAutoScale::Fit() {
    CanvasScaler* authoredScaler = scaler.get();
    if (authoredScaler != nullptr && !authored_) {
        authoredWeight_ = authoredScaler->matchWidthOrHeight;
        authored_ = true;
    }
    if (authoredScaler != nullptr) authoredScaler->matchWidthOrHeight = authoredWeight_;
    const float tallness =
        static_cast<float>(Screen::height()) / static_cast<float>(Screen::width());
    if (tallness > 2.0f) {
        if (CanvasScaler* s = scaler.get()) s->matchWidthOrHeight = 0.0f;
    } else if (tallness < kWideTallness) {
        // Wider than the design: the level is fitted to the height, so the interface is too,
        // and the header keeps to the strip above the level that it has on the design screen.
        if (CanvasScaler* s = scaler.get()) s->matchWidthOrHeight = 1.0f;
    }
}

}  // namespace tug
