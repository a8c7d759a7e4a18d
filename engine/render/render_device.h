#pragma once
// RenderDevice: the one drawing interface of the engine, with two backends.
//
//   SdlRenderDevice   a real window through SDL_Renderer, or an off-screen surface through
//                     SDL's software renderer for headless pictures (sdl_render_device.h)
//   NullRenderDevice  counts only, for the headless runner and tests (null_render_device.h)
//
// A frame is BeginFrame, any number of SetViewport / Clear / DrawGeometry / DrawText calls, then
// EndFrame. Positions are output pixels, origin top-left, y down, also inside a viewport (the
// viewport clips; it does not move the origin). Consecutive draws with the same texture are
// merged into one batch and reach the backend as one draw call, so the statistics (draw calls,
// vertices, triangles) are the same for both backends.
//
// The backend contract is the protected Backend* functions below; each backend file opens with
// a checklist of them.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/render_types.h"

namespace tug {

enum class FontStyle { Regular, Bold };

class TextCache;

class RenderDevice {
  public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    /// Short backend name for logs: "sdl", "offscreen" or "null".
    virtual const char* name() const = 0;
    /// Output size in pixels (the window's drawable size, or the null device's chosen size).
    virtual int width() const = 0;
    virtual int height() const = 0;

    // ---- frame ----
    /// Starts a frame: resets the frame's statistics, sets the viewport to the whole output and
    /// clears it to `clear`.
    void BeginFrame(Color clear);
    /// Clips the following draws to `rect` (output pixels). Flushes the pending batch.
    void SetViewport(const PixelRect& rect);
    const PixelRect& viewport() const { return viewport_; }
    /// Fills the current viewport with `color`, replacing what was there (alpha included).
    void Clear(Color color);
    /// Queues triangles. `indices` refer to `vertices` of this call; a call with an index out of
    /// range is dropped with one error line. `texture` 0 draws plain colour.
    void DrawGeometry(std::span<const Vertex> vertices, std::span<const int> indices,
                      TextureId texture = 0);
    void DrawBatch(const GeometryBatch& batch, TextureId texture = 0) {
        DrawGeometry(batch.vertices, batch.indices, texture);
    }
    /// Draws `text` with its top-left corner at `topLeft` (pixels); "\n" starts a new line.
    /// Rendered strings are cached and reused while they keep being drawn.
    void DrawText(std::string_view text, Vector2 topLeft, int pixelSize, Color color,
                  FontStyle style = FontStyle::Regular);
    /// Font files for DrawText and MeasureText (defaults: DejaVu Sans and DejaVu Sans Bold from
    /// /usr/share/fonts/truetype/dejavu). Set before the first text is drawn.
    static void SetFontFiles(std::string regular, std::string bold);
    /// Width and height in pixels `text` takes at `pixelSize`.
    Vector2 MeasureText(std::string_view text, int pixelSize, FontStyle style = FontStyle::Regular);
    /// Ends the frame: draws what is pending, takes a requested screenshot, then presents.
    void EndFrame();
    bool inFrame() const { return inFrame_; }

    // ---- pixels ----
    /// Copies the output as drawn so far in this frame (between BeginFrame and EndFrame), or,
    /// outside a frame, the last presented frame when SetKeepLastFrame(true) was called.
    bool ReadPixels(Image& out);
    /// Saves the output as a PNG file: inside a frame what is drawn so far, outside a frame the
    /// last presented one (needs SetKeepLastFrame(true)).
    bool SaveScreenshot(const std::string& path);
    /// Saves a PNG of the next frame drawn just before it is presented (the frame in progress,
    /// when it is drawn). Several requests for one frame share one read-back.
    void RequestScreenshot(const std::string& path) { pendingScreenshots_.push_back(path); }
    /// The problem of the last requested screenshot that could not be saved ("cannot save the
    /// screenshot PATH"), cleared by the call; empty when all went well.
    std::string TakeScreenshotError();
    /// Keeps a copy of every frame just before it is presented, so screenshots can be taken
    /// between frames (tools, window tests). Costs one read-back per frame while on.
    void SetKeepLastFrame(bool keep);
    bool keepsLastFrame() const { return keepLastFrame_; }
    /// Draws only frames whose picture is due (a screenshot is requested before the frame
    /// begins, or every frame is kept): the other frames are counted but never reach the
    /// backend, so an off-screen device costs next to nothing until a picture is wanted.
    void SetDrawOnlyDuePictures(bool on) { drawOnlyDue_ = on; }
    /// False inside a frame that the backend does not draw (see SetDrawOnlyDuePictures).
    bool frameDrawn() const { return drawn_; }
    /// Frames whose pixels were copied back from the backend so far.
    int readBacks() const { return readBacks_; }

    // ---- textures ----
    /// A texture from `rgba` (width * height * 4 bytes, rows top to bottom; nullptr for
    /// transparent). Returns 0 after one error line when the size is bad or the backend fails.
    TextureId CreateTexture(int width, int height, const std::uint8_t* rgba);
    TextureId CreateTexture(const Image& image) {
        return CreateTexture(image.width, image.height, image.pixels.data());
    }
    /// Replaces all of a texture's pixels; false for an unknown texture.
    bool UpdateTexture(TextureId texture, const std::uint8_t* rgba);
    void DestroyTexture(TextureId texture);
    bool TextureSize(TextureId texture, int& width, int& height) const;
    int textureCount() const { return static_cast<int>(textures_.size()); }

    // ---- statistics ----
    /// Counters of the frame in progress (or of the last frame once it has ended).
    const RenderStats& stats() const { return stats_; }
    /// Counters of the last finished frame.
    const RenderStats& lastFrameStats() const { return lastStats_; }
    /// Strings currently kept rendered in the text cache.
    int cachedTextCount() const;

  protected:
    // ---- backend contract ----
    /// Fill `area` with `color`, ignoring blending.
    virtual void BackendClear(const PixelRect& area, Color32 color) = 0;
    /// Clip the following draws to `rect`.
    virtual void BackendSetViewport(const PixelRect& rect) = 0;
    /// Draw one batch: `indices` into `vertices`, blended over what is there.
    virtual void BackendDraw(std::span<const Vertex> vertices, std::span<const int> indices,
                             TextureId texture) = 0;
    /// Show the frame.
    virtual void BackendPresent() = 0;
    /// Copy the whole output into `out` (RGBA8, top row first).
    virtual bool BackendReadPixels(Image& out) = 0;
    /// Create the backend texture for `id`; `rgba` may be nullptr (transparent).
    virtual bool BackendCreateTexture(TextureId id, int width, int height,
                                      const std::uint8_t* rgba) = 0;
    virtual bool BackendUpdateTexture(TextureId id, const std::uint8_t* rgba) = 0;
    virtual void BackendDestroyTexture(TextureId id) = 0;
    /// False when pixels are never looked at (null backend): text is measured, not rasterised.
    virtual bool BackendWantsPixels() const { return true; }

    /// Backends call this from their destructor so the text cache frees its textures while the
    /// backend still exists.
    void ReleaseAll();

  private:
    friend class TextCache;
    struct TextureInfo {
        int width = 0;
        int height = 0;
    };

    void Flush();
    bool RequireFrame(const char* call);
    bool ReadBack(Image& out);
    void SaveDueScreenshots();

    bool inFrame_ = false;
    PixelRect viewport_{};
    RenderStats stats_{};
    RenderStats lastStats_{};
    GeometryBatch pending_;
    TextureId pendingTexture_ = 0;
    TextureId nextTexture_ = 1;
    std::unordered_map<TextureId, TextureInfo> textures_;
    std::unique_ptr<TextCache> text_;
    std::vector<std::string> pendingScreenshots_;
    std::string screenshotError_;
    bool keepLastFrame_ = false;
    bool drawOnlyDue_ = false;
    bool drawn_ = true;
    int readBacks_ = 0;
    Image lastFrame_;
    std::int64_t frameNumber_ = 0;
    bool warnedOutsideFrame_ = false;
    bool warnedBadIndex_ = false;
    bool warnedBadTexture_ = false;
};

}  // namespace tug
