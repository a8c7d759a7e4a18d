#pragma once
// SdlRenderDevice: the render device of a real window, over SDL_Renderer, or of an off-screen
// surface drawn by SDL's software renderer (headless pictures: no display needed).
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/render_device.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace tug {

class Window;

struct SdlRenderOptions {
    bool software = false;  ///< skip the accelerated renderer (exact pixels, for window tests)
    bool vsync = true;      ///< wait for the display's refresh when presenting
};

class SdlRenderDevice final : public RenderDevice {
  public:
    /// A device drawing into `window`, accelerated when available, else software. Returns
    /// nullptr after one error line when the window is headless or SDL has no renderer.
    /// Destroy the device before the window.
    static std::unique_ptr<SdlRenderDevice> Create(Window& window,
                                                   const SdlRenderOptions& options = {});
    /// A device drawing into a `width` x `height` surface in memory with SDL's software
    /// renderer, as the window's software renderer draws. Returns nullptr after one error line
    /// when SDL cannot make the surface or the renderer.
    static std::unique_ptr<SdlRenderDevice> CreateOffscreen(int width, int height);
    ~SdlRenderDevice() override;

    const char* name() const override { return surface_ != nullptr ? "offscreen" : "sdl"; }
    int width() const override;
    int height() const override;
    /// True when SDL gave a hardware-accelerated renderer.
    bool accelerated() const { return accelerated_; }
    /// SDL's name of the renderer in use ("opengl", "software", ...).
    const char* rendererName() const { return rendererName_; }

  protected:
    void BackendClear(const PixelRect& area, Color32 color) override;
    void BackendSetViewport(const PixelRect& rect) override;
    void BackendDraw(std::span<const Vertex> vertices, std::span<const int> indices,
                     TextureId texture) override;
    void BackendPresent() override;
    bool BackendReadPixels(Image& out) override;
    bool BackendCreateTexture(TextureId id, int width, int height,
                              const std::uint8_t* rgba) override;
    bool BackendUpdateTexture(TextureId id, const std::uint8_t* rgba) override;
    void BackendDestroyTexture(TextureId id) override;

  private:
    explicit SdlRenderDevice(SDL_Renderer* renderer, SDL_Surface* surface = nullptr)
        : renderer_(renderer), surface_(surface) {}

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;  // the off-screen target, or nullptr for a window
    bool accelerated_ = false;
    const char* rendererName_ = "";
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    std::unordered_map<TextureId, Texture> textures_;
    PixelRect viewport_{};      // the clip of the draws, in output pixels
    std::vector<int> resplit_;  // index scratch for the software renderer's rectangles
};

}  // namespace tug
