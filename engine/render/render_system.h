#pragma once
// RenderSystem: draws the world through a RenderDevice at the end of every frame.
//
// For each enabled camera (in increasing depth): limit drawing to its viewport, clear it to its
// background colour, then draw every enabled renderer on an active object whose layer the
// camera sees, sorted by sorting layer, order in layer, distance (farther first) and creation
// order. Sprites with a mask interaction are cut against the sprite masks on the way. Then the
// passes other systems added (the UI's canvases), and last the immediate-mode labels of this
// frame (GUI::Label) over everything.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/mask_clipper.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"

namespace tug {

class Camera;
class SpriteMask;

class RenderSystem : public WorldSystem {
  public:
    /// Draws through `device`, which must outlive the system.
    explicit RenderSystem(RenderDevice& device);
    ~RenderSystem() override;

    void Render(World& world) override;
    /// Draws one frame now: what Render does, without a World frame around it.
    void RenderFrame();

    RenderDevice& device() const { return device_; }

    /// Drawing of another system (the UI's canvases) inside this frame: passes run after the
    /// cameras and before the labels, in increasing `order`, with the whole output as viewport.
    using Pass = std::function<void(RenderDevice& device)>;
    /// Adds a pass; returns its id for RemovePass. Remove it before what it draws goes away.
    int AddPass(int order, Pass pass);
    void RemovePass(int id);
    /// Colour of the parts of the output no camera clears.
    Color clearColor = Color::black();

    /// Renderers in the order the last frame drew them (all cameras). Transient.
    const std::vector<const Renderer*>& lastDrawOrder() const { return drawOrder_; }

    // ---- used by RenderContext ----
    TextureId TextureFor(const std::shared_ptr<const Image>& image);
    void Submit(const GeometryBatch& batch, TextureId texture, SpriteMaskInteraction interaction);
    /// Textures held for images; freed when their image is gone.
    int cachedTextureCount() const { return static_cast<int>(textures_.size()); }

  private:
    struct Item {
        Renderer* renderer = nullptr;
        int layer = 0;
        int order = 0;
        float distance = 0.0f;
        std::uint64_t id = 0;
    };
    struct MaskEntry {
        std::vector<Vector2> hull;
        bool custom = false;
        int backLayer = 0;
        int backOrder = 0;
        int frontLayer = 0;
        int frontOrder = 0;
    };
    struct PassEntry {
        int id = 0;
        int order = 0;
        Pass pass;
    };
    struct CachedTexture {
        std::weak_ptr<const Image> image;
        TextureId texture = 0;
    };

    void DrawCamera(const Camera& camera);
    void CollectMasks(const RenderContext& context);
    void DrawLabels();
    void PruneTextures();

    RenderDevice& device_;
    std::vector<Camera*> cameras_;
    std::vector<Item> items_;
    std::vector<const Renderer*> drawOrder_;
    std::vector<MaskEntry> masks_;
    std::size_t maskCount_ = 0;
    GeometryBatch scratch_;
    GeometryBatch maskShape_;
    GeometryBatch clipped_;
    MaskClipper clipper_;
    const Item* current_ = nullptr;
    std::unordered_map<const Image*, CachedTexture> textures_;
    std::vector<PassEntry> passes_;
    int nextPass_ = 1;
    std::int64_t frames_ = 0;
    bool warnedPerspective_ = false;
};

/// Counters of the last drawn frame, for on-screen statistics.
class RenderStatistics {
  public:
    static int drawCalls();
    /// Batches with a change of texture; with one pass per material this equals drawCalls.
    static int setPassCalls();
    static int vertices();
    static int triangles();
    static const RenderStats& last();
    /// Set by the render system at the end of each frame.
    static void Record(const RenderStats& stats);
};

// ---- immediate-mode labels ----

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct GUIStyle {
    int fontSize = 14;  ///< pixels
    Color textColor = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Regular;
};

namespace GUI {
/// Draws `text` in `position` (pixels from the top-left of the screen, y down) at the end of
/// this frame, above everything else. Call it every frame the label should show.
void Label(Rect position, std::string_view text, const GUIStyle& style = {});
/// Labels queued for this frame (for tests).
int pendingLabelCount();
}  // namespace GUI

}  // namespace tug
