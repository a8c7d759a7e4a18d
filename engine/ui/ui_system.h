#pragma once
// UISystem: the World's user interface. Add it after the InputSystem:
//
//   world.AddSystem<InputSystem>();
//   world.AddSystem<UISystem>(&device);   // or no device: headless, laid out but not drawn
//
// PreUpdate: places the root canvases (size from the screen or the camera's viewport and the
// CanvasScaler) and runs the event system on the latched pointer.
// Once a frame before drawing: places the canvases, refreshes Selectable tints and Slider
// visuals, lays every canvas out (layout.h) and advances colour fades.
// Drawing: when the World has a RenderSystem, the UI draws as one of its passes, after the
// cameras (the UISystem adopts the render system's device when it was given none); otherwise
// in Draw(device) inside a device frame. Canvases draw in their sort order (canvas.h), within a
// canvas parents before children in sibling order, each graphic's colour multiplied by the alpha
// of the CanvasGroups above it. A camera canvas is clipped to its camera's viewport, and masks
// clip what is below them.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/affine2.h"
#include "engine/render/render_types.h"
#include "engine/ui/event_system.h"

namespace tug {

class Camera;
class Canvas;
class Graphic;
class RectTransform;
class RenderDevice;
class NullRenderDevice;
class RenderSystem;
class Selectable;
class Transform;

class UISystem final : public WorldSystem {
  public:
    /// Draws through `device` when given (it must outlive the system); without one the UI is
    /// laid out and takes input but is not drawn, and text is measured by a private null device.
    explicit UISystem(RenderDevice* device = nullptr);
    ~UISystem() override;

    /// The system of `world`, or null.
    static UISystem* Find(World& world);
    /// The current World's system, or null.
    static UISystem* Current();
    /// A device to measure text with: the current UISystem's, or a shared null device.
    static RenderDevice& MeasureDevice();

    EventSystem& eventSystem() { return events_; }
    RenderDevice* device() const { return device_; }

    void PreUpdate(World& world) override;
    void Render(World& world) override;

    /// Draws as a pass of `render` from now on (done by itself for the World's RenderSystem).
    void AttachTo(RenderSystem& render);
    /// True once the UI draws through a RenderSystem's pass.
    bool attached() const { return attached_; }
    /// Order of the UI's render pass (passes run in increasing order).
    static constexpr int kRenderPassOrder = 0;

    /// Places the canvases and lays them out now (Canvas::ForceUpdateCanvases).
    void Layout();
    /// Draws every canvas into `device`, which must be inside a frame (BeginFrame .. EndFrame).
    void Draw(RenderDevice& device);
    /// A whole frame of UI only: BeginFrame(clear), Draw, EndFrame (tools and tests without a
    /// render system). Does nothing without a device.
    void DrawFrame(Color clear);

    /// Graphics drawn by the last Draw, in draw order. Transient.
    const std::vector<const Graphic*>& lastDrawOrder() const { return drawOrder_; }
    /// The device texture of `image` (made on first use, freed when the image is gone).
    TextureId TextureFor(const std::shared_ptr<const Image>& image);
    void Submit(const GeometryBatch& batch, TextureId texture);

    /// One graphic as the canvases show it. Used by drawing and raycasting.
    struct Item {
        Graphic* graphic = nullptr;
        Affine2 localToScreen{};  ///< graphic's rect space to screen pixels (y up)
        float alpha = 1.0f;       ///< CanvasGroup alpha above
        bool blocksRaycasts = true;
        bool hasClip = false;
        Rect clip{};          ///< screen pixels (y up) it is limited to when hasClip
        int canvas = 0;       ///< index into the canvas list
        bool hidden = false;  ///< a Mask with showMaskGraphic off: hit, not drawn
    };
    struct CanvasEntry {
        Canvas* canvas = nullptr;
        Camera* camera = nullptr;  ///< camera canvases only
        Rect viewport{};           ///< screen pixels (y up) it is clipped to
        bool overlay = true;
        int layer = 0;
        int order = 0;
        std::uint64_t serial = 0;
    };
    /// Collects the canvases (in draw order) and their graphics (in draw order per canvas).
    void Collect(std::vector<CanvasEntry>& canvases, std::vector<Item>& items) const;

    /// A transform's own 2D affine: its local x, y plane to its parent's.
    static Affine2 LocalAffine(const Transform& transform);
    /// `rect`'s local space to screen pixels (y up) through its root canvas; false (identity)
    /// when it is not under an enabled canvas.
    static bool LocalToScreen(const Transform& rect, Affine2& out);

  private:
    /// Places, tints, lays out and fades once per frame of `world`.
    void PrepareFrame(World& world);
    void FindRenderSystem(World& world);
    void PlaceCanvases();
    void CollectCanvas(Canvas* canvas, int index, const Affine2& toScreen, float alpha, bool blocks,
                       bool hasClip, Rect clip, std::vector<CanvasEntry>& canvases,
                       std::vector<Item>& items) const;
    void Visit(Transform* node, int index, Affine2 toScreen, float alpha, bool blocks, bool hasClip,
               Rect clip, bool isCanvasRoot, std::vector<CanvasEntry>& canvases,
               std::vector<Item>& items) const;
    void DrawItem(RenderDevice& device, const Item& item, const CanvasEntry& canvas);
    void PruneTextures();

    RenderDevice* device_;
    std::unique_ptr<NullRenderDevice> measure_;
    EventSystem events_;
    std::vector<CanvasEntry> canvases_;
    std::vector<Item> items_;
    std::vector<const Graphic*> drawOrder_;
    std::vector<Selectable*> selectables_;
    std::vector<Canvas*> roots_;
    GeometryBatch scratch_;
    struct CachedTexture {
        std::weak_ptr<const Image> image;
        TextureId texture = 0;
    };
    std::unordered_map<const Image*, CachedTexture> textures_;
    PixelRect currentViewport_{};
    std::int64_t frames_ = 0;
    std::int64_t preparedFrame_ = -1;
    World* world_ = nullptr;
    bool attached_ = false;
    bool warnedOtherDevice_ = false;
    /// Outlived by the render pass's copy, so a pass left behind by a destroyed UISystem draws
    /// nothing.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    bool warnedNoInput_ = false;
};

}  // namespace tug
