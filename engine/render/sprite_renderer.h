#pragma once
// SpriteRenderer draws a sprite (vector shape or image) on its object's plane; SpriteMask
// limits where sprites with a mask interaction show.
#include <memory>

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace tug {

enum class SpriteDrawMode {
    Simple,  ///< the sprite's native size, scaled by the transform
    Sliced,  ///< `size`; image borders and shape corners keep their size
    Tiled,   ///< `size`; images repeat at native size, shapes stretch like Sliced
};

class SpriteRenderer : public Renderer {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    /// Size in world units for Sliced and Tiled modes.
    Vector2 size{1.0f, 1.0f};
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    bool flipX = false;
    bool flipY = false;
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

    /// The size drawn, in the object's local units (native size in Simple mode).
    Vector2 drawnSize() const;

    void Draw(RenderContext& context) override;
    bool WorldBounds(Rect& out) const override;

    static void Reflect(TypeBuilder<SpriteRenderer>& t);
};

class SpriteMask : public Renderer {
  public:
    /// The mask's shape (images mask with their rectangle).
    std::shared_ptr<Sprite> sprite;
    /// When set, the mask only affects sprites whose (layer, order) lies after the back and up
    /// to the front bound; otherwise it affects every masked sprite.
    bool isCustomRangeActive = false;
    std::string frontSortingLayerName = "Default";
    int frontSortingOrder = 0;
    std::string backSortingLayerName = "Default";
    int backSortingOrder = 0;

    void Draw(RenderContext& /*context*/) override {}
    bool drawsNothing() const override { return true; }
    /// The mask's outline triangles in output pixels for this camera.
    void BuildShape(const RenderContext& context, GeometryBatch& out) const;

    static void Reflect(TypeBuilder<SpriteMask>& t);
};

/// Appends the triangles of `sprite` at `transform` in output pixels (see SpriteDrawMode).
/// Returns the texture to draw them with (0 for shapes).
TextureId BuildSpriteGeometry(const RenderContext& context, const Sprite& sprite,
                              const Transform& transform, Vector2 size, SpriteDrawMode mode,
                              bool flipX, bool flipY, Color32 color, GeometryBatch& out);

}  // namespace tug
