// SDL backend of the render device, for a window or an off-screen surface. Implements:
//   [x] BackendClear          SDL_RenderClear for the whole output, a fill without blending
//                             for a viewport
//   [x] BackendSetViewport    SDL_RenderSetClipRect (positions stay in output pixels)
//   [x] BackendDraw           SDL_RenderGeometryRaw, straight from the Vertex array (textured
//                             rectangles re-split for the software renderer, see below; an
//                             untextured batch that paints the viewport in one opaque
//                             rectangle starts as a fill of it, see axis_quad.h)
//   [x] BackendPresent        SDL_RenderPresent
//   [x] BackendReadPixels     SDL_RenderReadPixels as RGBA8
//   [x] Backend*Texture       static RGBA32 textures with alpha blending and linear filtering
//   [x] BackendWantsPixels    yes (default): text is rasterised by SDL_ttf
#include "engine/render/sdl_render_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/log/log.h"
#include "engine/platform/window.h"
#include "engine/render/axis_quad.h"

namespace tug {

static_assert(sizeof(Color32) == sizeof(SDL_Color), "Color32 must match SDL_Color");

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::Create(Window& window,
                                                         const SdlRenderOptions& options) {
    if (window.sdlWindow() == nullptr) {
        Log::Error("RENDER: the SDL device needs a real window; use NullRenderDevice headless");
        return nullptr;
    }
    SDL_Renderer* renderer = nullptr;
    if (!options.software) {
        Uint32 flags = SDL_RENDERER_ACCELERATED;
        if (options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        renderer = SDL_CreateRenderer(window.sdlWindow(), -1, flags);
        if (renderer == nullptr) {
            Log::Infof("RENDER: no accelerated renderer ({}); drawing in software", SDL_GetError());
        }
    }
    if (renderer == nullptr) {
        // Software drawing goes straight to the window's surface; without this hint SDL may
        // put an OpenGL texture (a CPU rasteriser when there is no GPU) behind that surface.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window.sdlWindow(), -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        Log::Errorf("RENDER: cannot create an SDL renderer: {}", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice(renderer));
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        device->accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        device->rendererName_ = info.name;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    Log::Infof("RENDER: drawing with SDL's {} renderer{}", device->rendererName_,
               device->accelerated_ ? "" : " (software)");
    return device;
}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateOffscreen(int width, int height) {
    // Opaque like a window's surface, so pictures match the window's.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        Log::Errorf("RENDER: cannot make a {}x{} off-screen surface: {}", width, height,
                    SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        Log::Errorf("RENDER: cannot make SDL's software renderer: {}", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice(renderer, surface));
    device->rendererName_ = "software";
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return device;
}

SdlRenderDevice::~SdlRenderDevice() {
    ReleaseAll();
    SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

int SdlRenderDevice::width() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderDevice::height() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlRenderDevice::BackendClear(const PixelRect& area, Color32 color) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    if (area.x == 0 && area.y == 0 && area.width == width() && area.height == height()) {
        SDL_RenderClear(renderer_);
        return;
    }
    SDL_Rect rect{area.x, area.y, area.width, area.height};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, &rect);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderDevice::BackendSetViewport(const PixelRect& rect) {
    viewport_ = rect;
    if (rect.x == 0 && rect.y == 0 && rect.width == width() && rect.height == height()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect clip{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderSetClipRect(renderer_, &clip);
}

namespace {

// SDL 2.26's software renderer turns two triangles that make an axis-aligned textured rectangle
// into a blit, and picks the wrong texels when their shared edge runs from the top-right to the
// bottom-left corner. Splitting such a rectangle along the other diagonal draws the same picture
// (texture coordinates of a rectangle vary linearly) and takes the blit path correctly.
bool SplitAlongMainDiagonal(std::span<const Vertex> vertices, const int* tri, int* out) {
    AxisQuad quad;
    if (!FindAxisQuad(vertices, tri, quad) || quad.mainDiagonal) return false;
    const int split[6] = {quad.topLeft, quad.topRight,    quad.bottomRight,
                          quad.topLeft, quad.bottomRight, quad.bottomLeft};
    std::copy(split, split + 6, out);
    return true;
}

}  // namespace

void SdlRenderDevice::BackendDraw(std::span<const Vertex> vertices, std::span<const int> indices,
                                  TextureId texture) {
    SDL_Texture* sdlTexture = nullptr;
    if (texture != 0) {
        auto it = textures_.find(texture);
        if (it != textures_.end()) sdlTexture = it->second.texture;
    }
    if (sdlTexture == nullptr) {
        // A background drawn as one opaque rectangle over the whole viewport hides what the
        // batch drew before it: fill instead, which costs a rasteriser (software GL included)
        // next to nothing, and draw only what comes after.
        Color32 fill;
        const std::size_t covered = FindLastCover(vertices, indices, viewport_, fill);
        if (covered > 0) {
            BackendClear(viewport_, fill);
            indices = indices.subspan(covered);
            if (indices.empty()) return;
        }
    } else if (!accelerated_) {
        resplit_.assign(indices.begin(), indices.end());
        for (std::size_t t = 0; t + 6 <= resplit_.size();) {
            if (SplitAlongMainDiagonal(vertices, &resplit_[t], &resplit_[t])) {
                t += 6;
            } else {
                t += 3;
            }
        }
        indices = resplit_;
    }
    constexpr int stride = static_cast<int>(sizeof(Vertex));
    const Vertex* v = vertices.data();
    int result =
        SDL_RenderGeometryRaw(renderer_, sdlTexture, &v->position.x, stride,
                              reinterpret_cast<const SDL_Color*>(&v->color), stride, &v->uv.x,
                              stride, static_cast<int>(vertices.size()), indices.data(),
                              static_cast<int>(indices.size()), static_cast<int>(sizeof(int)));
    if (result != 0) Log::Warningf("RENDER: SDL_RenderGeometry failed: {}", SDL_GetError());
}

void SdlRenderDevice::BackendPresent() {
    SDL_RenderPresent(renderer_);
}

bool SdlRenderDevice::BackendReadPixels(Image& out) {
    out.Resize(width(), height());
    if (!out.valid()) return false;
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(),
                                out.width * 4) == 0;
}

bool SdlRenderDevice::BackendCreateTexture(TextureId id, int width, int height,
                                           const std::uint8_t* rgba) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr) {
        Log::Warningf("RENDER: SDL_CreateTexture {}x{}: {}", width, height, SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    textures_[id] = {texture, width, height};
    if (rgba != nullptr) {
        SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    } else {
        std::vector<std::uint8_t> clear(static_cast<std::size_t>(width) * height * 4, 0);
        SDL_UpdateTexture(texture, nullptr, clear.data(), width * 4);
    }
    return true;
}

bool SdlRenderDevice::BackendUpdateTexture(TextureId id, const std::uint8_t* rgba) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return false;
    return SDL_UpdateTexture(it->second.texture, nullptr, rgba, it->second.width * 4) == 0;
}

void SdlRenderDevice::BackendDestroyTexture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
}

}  // namespace tug
