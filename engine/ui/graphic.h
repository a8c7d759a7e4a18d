#pragma once
// Graphic: the base of every UI element that draws (Image, RawImage, Text).
//
// A graphic draws into its RectTransform's rectangle. Its colour is multiplied by a tint that
// Selectable transitions fade (CrossFadeColor) and by the alpha of the CanvasGroups above it.
// Graphics with raycastTarget are what the event system hits; a transparent graphic is still hit
// (an invisible full-screen image is how a screen blocks touches).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/render/affine2.h"
#include "engine/render/render_types.h"

namespace tug {

class Canvas;
class RectTransform;
class RenderDevice;
class UISystem;

/// What a graphic needs while it draws. Transient: do not store.
class UIDrawContext {
  public:
    UIDrawContext(UISystem& system, RenderDevice& device, GeometryBatch& scratch)
        : system_(system), device_(device), scratch_(scratch) {}

    RenderDevice& device() const { return device_; }
    /// The graphic's local space (its rect(), y up) to output pixels (y down).
    Affine2 localToPixels{};
    /// Output pixels per local unit.
    float pixelScale = 1.0f;
    /// Alpha of the CanvasGroups above the graphic.
    float groupAlpha = 1.0f;

    /// An empty batch to build triangles in (output pixels).
    GeometryBatch& batch() const {
        scratch_.Clear();
        return scratch_;
    }
    /// The device texture of `image`, made on first use and kept while the image lives.
    TextureId TextureFor(const std::shared_ptr<const Image>& image) const;
    void Submit(const GeometryBatch& batch, TextureId texture = 0) const;

  private:
    UISystem& system_;
    RenderDevice& device_;
    GeometryBatch& scratch_;
};

class Graphic : public Component {
  public:
    Graphic();
    ~Graphic() override;

    Color color = Color::white();
    /// Hit by the event system.
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    /// The nearest Canvas above (itself included), or null.
    Canvas* canvas() const;

    /// Fades the tint to `target` over `duration` seconds (unscaled when `ignoreTimeScale`);
    /// `useAlpha` false keeps the tint's alpha.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    /// The tint now (white when never faded).
    Color tintColor() const { return tint_; }
    /// color * tint * group alpha, as drawn.
    Color DrawnColor(float groupAlpha) const;

    /// Builds and submits the graphic's triangles. Called by the UISystem.
    virtual void Draw(UIDrawContext& context) = 0;
    /// Extra hit test in local units after the rectangle test (circles, fills).
    virtual bool HitLocal(Vector2 /*local*/) const { return true; }

    /// Gives the object a RectTransform when it has a plain Transform.
    void Awake() override;

    /// Advances a running fade; called once per frame by the UISystem.
    void TickFade(float deltaTime, float unscaledDeltaTime);

    static void Reflect(TypeBuilder<Graphic>& t);

  private:
    Color tint_ = Color::white();
    Color fadeFrom_ = Color::white();
    Color fadeTo_ = Color::white();
    float fadeDuration_ = 0.0f;
    float fadeElapsed_ = 0.0f;
    bool fading_ = false;
    bool fadeUnscaled_ = true;
};

}  // namespace tug
