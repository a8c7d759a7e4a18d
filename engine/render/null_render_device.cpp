// Null backend of the render device. Implements:
//   [x] BackendClear          remembers the colour of the last whole-output clear
//   [x] BackendSetViewport    nothing to do
//   [x] BackendDraw           nothing to do (the base class counts the batch)
//   [x] BackendPresent        counts presented frames
//   [x] BackendReadPixels     the whole output in the clear colour
//   [x] Backend*Texture       accepts every texture, keeps no pixels
//   [x] BackendWantsPixels    no: text is measured by SDL_ttf but never rasterised
#include "engine/render/null_render_device.h"

#include <algorithm>

namespace tug {

NullRenderDevice::NullRenderDevice(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {}

NullRenderDevice::~NullRenderDevice() {
    ReleaseAll();
}

void NullRenderDevice::SetSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void NullRenderDevice::BackendClear(const PixelRect& area, Color32 color) {
    if (area.x == 0 && area.y == 0 && area.width == width_ && area.height == height_) {
        clear_ = color;
    }
}

bool NullRenderDevice::BackendReadPixels(Image& out) {
    out.Resize(width_, height_);
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
        out.pixels[i] = clear_.r;
        out.pixels[i + 1] = clear_.g;
        out.pixels[i + 2] = clear_.b;
        out.pixels[i + 3] = clear_.a;
    }
    return true;
}

bool NullRenderDevice::BackendCreateTexture(TextureId /*id*/, int /*width*/, int /*height*/,
                                            const std::uint8_t* /*rgba*/) {
    return true;
}

bool NullRenderDevice::BackendUpdateTexture(TextureId /*id*/, const std::uint8_t* /*rgba*/) {
    return true;
}

void NullRenderDevice::BackendDestroyTexture(TextureId /*id*/) {}

}  // namespace tug
