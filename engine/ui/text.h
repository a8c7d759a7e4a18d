#pragma once
// Text: a label drawn with the packaged DejaVu fonts through the render device (SDL_ttf).
//
// fontSize is in canvas units; the text is rasterised at fontSize * the canvas scale so it stays
// sharp on every screen. With horizontalOverflow Wrap, lines break at spaces (or inside a word
// longer than the line) to fit the rectangle's width; "\n" always breaks. The block of lines is
// placed in the rectangle by `alignment`. With bestFit the largest size from bestFitMinSize to
// bestFitMaxSize whose lines fit the rectangle is used. Text is not turned with its transform:
// it is drawn upright at its rectangle's on-screen position.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_device.h"
#include "engine/render/render_system.h"  // TextAnchor
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace tug {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic, public ILayoutElement {
  public:
    Text();

    const std::string& text() const { return text_; }
    void setText(std::string value) { text_ = std::move(value); }

    /// Canvas units.
    int fontSize = 14;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    /// Truncate drops lines that do not fit the rectangle's height.
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    /// Line height multiplier.
    float lineSpacing = 1.0f;
    bool bestFit = false;
    int bestFitMinSize = 10;
    int bestFitMaxSize = 40;

    /// The lines as drawn at the last layout or draw (for tests and measuring).
    const std::vector<std::string>& lines() const { return layout_.lines; }
    /// Font size used at the last layout (differs from fontSize with bestFit).
    int usedFontSize() const { return layout_.size; }

    void Draw(UIDrawContext& context) override;

    void CalculateLayoutInput(int axis) override;
    float LayoutMin(int /*axis*/) const override { return 0.0f; }
    float LayoutPreferred(int axis) const override { return preferred_[axis]; }
    float LayoutFlexible(int /*axis*/) const override { return -1.0f; }

    static void Reflect(TypeBuilder<Text>& t);

    /// Breaks `text` into lines no wider than `width` pixels at `pixelSize` (width < 0: no
    /// wrapping). Exposed for tests.
    static std::vector<std::string> WrapLines(RenderDevice& measure, std::string_view text,
                                              int pixelSize, FontStyle style, float width);

  private:
    struct Layout {
        std::string text;
        int requestedSize = -1;
        float width = -2.0f;
        float height = -2.0f;
        float scale = 0.0f;
        bool bold = false;
        bool wrap = true;
        bool bestFit = false;
        int minSize = 0;
        int maxSize = 0;
        float lineSpacing = 1.0f;
        // results
        std::vector<std::string> lines;
        int size = 0;               ///< canvas units
        float lineHeight = 0;       ///< canvas units
        std::vector<float> widths;  ///< canvas units, one per line
    };
    /// The lines for a rectangle of `width` x `height` canvas units at `scale` pixels per unit
    /// (width < 0: no wrapping), cached in `cache` until something changes.
    const Layout& Compute(Layout& cache, float width, float height, float scale,
                          bool allowBestFit) const;
    FontStyle style() const { return bold ? FontStyle::Bold : FontStyle::Regular; }

    std::string text_;
    Layout layout_;         // as drawn
    Layout measureWidth_;   // unwrapped, for the preferred width
    Layout measureHeight_;  // wrapped to the rectangle, for the preferred height
    float preferred_[2] = {0.0f, 0.0f};
};

}  // namespace tug
