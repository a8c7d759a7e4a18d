#pragma once
// Renderer: the base of every component the RenderSystem draws (sprites, lines, meshes, and
// whatever other modules add). Enabled renderers on active objects are drawn by each camera,
// sorted by sorting layer, then order in layer, then distance from the camera (farther first),
// then creation order.
//
// A subclass builds its triangles in output pixels in Draw and hands them to the context. If it
// overrides OnEnable or OnDisable it must call Renderer's, which keep the list of renderers.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/render/affine2.h"
#include "engine/render/material.h"
#include "engine/render/ortho_projection.h"
#include "engine/render/render_device.h"

namespace tug {

class Camera;
class RenderSystem;
class Transform;

/// How a sprite reacts to sprite masks.
enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

/// What a renderer needs while it draws for one camera. Transient: do not store.
class RenderContext {
  public:
    RenderContext(RenderSystem& system, RenderDevice& device, const Camera& camera,
                  const OrthoProjection& projection, GeometryBatch& scratch)
        : system_(system),
          device_(device),
          camera_(camera),
          projection_(projection),
          worldToPixels_(projection.WorldToPixels()),
          scratch_(scratch) {}

    RenderDevice& device() const { return device_; }
    const Camera& camera() const { return camera_; }
    const OrthoProjection& projection() const { return projection_; }
    /// World x, y to output pixels for this camera.
    const Affine2& worldToPixels() const { return worldToPixels_; }
    /// Output pixels per world unit.
    float pixelsPerUnit() const { return worldToPixels_.uniformScale(); }
    /// An empty batch to build triangles in (output pixels).
    GeometryBatch& batch() const {
        scratch_.Clear();
        return scratch_;
    }
    /// The device texture of `image`, made on first use and kept while the image lives.
    TextureId TextureFor(const std::shared_ptr<const Image>& image) const;
    /// Draws `batch` (output pixels), cut by the sprite masks when `interaction` asks for it.
    void Submit(const GeometryBatch& batch, TextureId texture = 0,
                SpriteMaskInteraction interaction = SpriteMaskInteraction::None) const;

  private:
    RenderSystem& system_;
    RenderDevice& device_;
    const Camera& camera_;
    const OrthoProjection& projection_;
    Affine2 worldToPixels_;
    GeometryBatch& scratch_;
};

/// World x, y of a transform's local plane: local (x, y) -> world (x, y), including rotation
/// and world scale.
Affine2 WorldAffine(const Transform& transform);

class Renderer : public Component {
  public:
    Renderer();
    ~Renderer() override;

    /// Sorting layer by name (see SortingLayer); unknown names sort as "Default".
    std::string sortingLayerName = "Default";
    /// Order within the layer; higher draws later (on top).
    int sortingOrder = 0;
    /// Materials shared with every renderer that uses them.
    std::vector<std::shared_ptr<Material>> sharedMaterials;

    int sortingLayerValue() const;
    std::shared_ptr<Material> sharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
    }
    void setSharedMaterial(std::shared_ptr<Material> material);
    /// This renderer's own copies of its materials, made on first use (named "<name>
    /// (Instance)"); changing them changes only this renderer.
    const std::vector<std::shared_ptr<Material>>& materials();
    /// Replaces the materials (the list becomes both shared and own).
    void setMaterials(std::vector<std::shared_ptr<Material>> list);
    std::shared_ptr<Material> material();

    /// Builds and submits this renderer's triangles for one camera.
    virtual void Draw(RenderContext& context) = 0;
    /// World-space box used to skip renderers outside a camera's view; false to always draw.
    virtual bool WorldBounds(Rect& /*out*/) const { return false; }
    /// True for renderers that draw nothing themselves (sprite masks).
    virtual bool drawsNothing() const { return false; }

    /// Every enabled renderer on an active object, in the order they were enabled.
    /// Transient: do not store.
    static const std::vector<Renderer*>& All();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Renderer>& t);

  private:
    bool listed_ = false;
    bool ownMaterials_ = false;
};

}  // namespace tug
