#pragma once
// SvgDrawing: one of our vector drawings (an SVG file under the content folder), rasterised at
// the size it is drawn on the screen so it stays sharp on every phone shape.
//
// A raster is made for a pixel size rounded up to a coarse step (so small changes of scale reuse
// it) and the last few sizes of each drawing are kept; a new screen size simply asks for other
// sizes, which are rasterised then, and the oldest ones are dropped.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/render_types.h"

namespace tug {

class SvgDrawing {
  public:
    /// Rasters kept per drawing (the sizes asked for most recently).
    static constexpr int kKeptSizes = 4;
    /// The largest raster side; larger requests are drawn from a raster of this size.
    static constexpr int kMaxSide = 2048;

    /// The drawing `path` under the content folder (".svg" optional), shared while in use; null
    /// with `error` naming the file when it is missing or is not an SVG picture.
    static std::shared_ptr<const SvgDrawing> Load(const std::string& path, std::string& error);
    /// A drawing from SVG text; null with `error` when it cannot be read.
    static std::shared_ptr<const SvgDrawing> FromText(std::string text, std::string file,
                                                      std::string& error);
    /// Whether `path` names a drawing under the content folder (an existing ".svg" file).
    static bool Exists(const std::string& path);

    /// The side a raster is made at for a side of `pixels` on the screen (at least 1).
    static int RasterSide(float pixels);

    /// The picture stretched to `width` x `height` pixels (each rounded with RasterSide), from
    /// the kept rasters when one has that size. Null when the rasteriser fails.
    std::shared_ptr<const Image> Raster(float width, float height) const;
    /// The mean colour of the drawing, weighted by coverage (transparent pixels do not count).
    Color32 MeanColour() const;

    const std::string& file() const { return file_; }
    /// Rasters made so far (each new size counts once).
    int rasterCount() const { return rasterCount_; }

  private:
    struct Kept {
        int width = 0;
        int height = 0;
        std::shared_ptr<const Image> image;
    };
    static std::shared_ptr<const Image> Rasterise(const std::string& text, int width, int height);

    std::string file_;
    std::string text_;
    mutable std::vector<Kept> kept_;  // most recent first
    mutable int rasterCount_ = 0;
};

}  // namespace tug
