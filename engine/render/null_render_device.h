#pragma once
// NullRenderDevice: draws nothing and counts everything, for the headless runner and tests.

#include "engine/render/render_device.h"

namespace tug {

class NullRenderDevice final : public RenderDevice {
  public:
    /// A device whose output is `width` x `height` pixels.
    explicit NullRenderDevice(int width = 540, int height = 960);
    ~NullRenderDevice() override;

    const char* name() const override { return "null"; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    /// Changes the output size (as a resized window would); takes effect at the next frame.
    void SetSize(int width, int height);
    /// Frames presented so far.
    int presentedFrames() const { return presented_; }

  protected:
    void BackendClear(const PixelRect& area, Color32 color) override;
    void BackendSetViewport(const PixelRect& /*rect*/) override {}
    void BackendDraw(std::span<const Vertex> /*vertices*/, std::span<const int> /*indices*/,
                     TextureId /*texture*/) override {}
    void BackendPresent() override { ++presented_; }
    bool BackendReadPixels(Image& out) override;
    bool BackendCreateTexture(TextureId id, int width, int height,
                              const std::uint8_t* rgba) override;
    bool BackendUpdateTexture(TextureId id, const std::uint8_t* rgba) override;
    void BackendDestroyTexture(TextureId id) override;
    bool BackendWantsPixels() const override { return false; }

  private:
    int width_;
    int height_;
    int presented_ = 0;
    Color32 clear_{0, 0, 0, 255};
};

}  // namespace tug
