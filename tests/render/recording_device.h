#pragma once
// A render device for tests that keeps every batch it was asked to draw this frame.
#include <vector>

#include "engine/render/render_device.h"

namespace tug::testing {

class RecordingDevice final : public RenderDevice {
  public:
    struct Draw {
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        TextureId texture = 0;
        PixelRect viewport;
    };
    struct ClearCall {
        PixelRect area;
        Color32 color;
    };

    RecordingDevice(int width, int height) : width_(width), height_(height) {}
    ~RecordingDevice() override { ReleaseAll(); }

    const char* name() const override { return "recording"; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    /// The output changes size, as a window does when it is resized.
    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    /// Batches drawn since the last BeginFrame.
    const std::vector<Draw>& draws() const { return draws_; }
    const std::vector<ClearCall>& clears() const { return clears_; }
    /// Total area in square pixels of every triangle drawn this frame.
    float DrawnArea() const;
    /// Bounding box (x0, y0, x1, y1 in pixels) of every vertex drawn this frame.
    Rect DrawnBounds() const;

  protected:
    void BackendClear(const PixelRect& area, Color32 color) override;
    void BackendSetViewport(const PixelRect& rect) override { viewport_ = rect; }
    void BackendDraw(std::span<const Vertex> vertices, std::span<const int> indices,
                     TextureId texture) override;
    void BackendPresent() override { presented_ = true; }
    bool BackendReadPixels(Image& out) override;
    bool BackendCreateTexture(TextureId, int, int, const std::uint8_t*) override { return true; }
    bool BackendUpdateTexture(TextureId, const std::uint8_t*) override { return true; }
    void BackendDestroyTexture(TextureId) override {}
    bool BackendWantsPixels() const override { return false; }

  private:
    int width_;
    int height_;
    PixelRect viewport_{};
    std::vector<Draw> draws_;
    std::vector<ClearCall> clears_;
    bool presented_ = true;
};

}  // namespace tug::testing
