/*
 * Turns a string into measured lines and draws them. WrapLines splits text in device pixels,
 * Compute adds the font size, line height and line widths in canvas units and remembers them, and
 * both the layout pass and Draw work from what Compute returns. Each of the three uses (drawing,
 * preferred width, preferred height) has its own Layout cache, because they ask with different
 * rectangles and would otherwise evict one another every frame. The preferred height depends on
 * the rectangle's current width, so the width has to be settled before CalculateLayoutInput(1)
 * runs.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace tug {
namespace {

// The lambda runs during static initialisation; the bool exists only to give it something to
// initialise.
const bool kNames = [] {
    EnumNames<HorizontalWrapMode>::Register(
        {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
    EnumNames<VerticalWrapMode>::Register(
        {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
    return true;
}();

// UTF-8 continuation bytes have the bits 10xxxxxx: 0xA9 & 0xC0 is 0x80, while 'A' (0x41) gives
// 0x40.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

/// Splits a word wider than `width` into pieces that fit (at least one character each).
void BreakWord(RenderDevice& measure, std::string_view word, int pixelSize, FontStyle style,
               float width, std::vector<std::string>& out, std::string& rest) {
    std::string piece;
    std::size_t i = 0;
    while (i < word.size()) {
        std::size_t next = i + 1;
        // Steps over a whole UTF-8 character, so a piece never ends in the middle of one: for the
        // bytes C3 A9, next goes from i + 1 to i + 2.
        while (next < word.size() && IsContinuation(static_cast<unsigned char>(word[next]))) {
            ++next;
        }
        std::string candidate = piece + std::string(word.substr(i, next - i));
        // An empty piece takes its character even when that alone is too wide; otherwise a very
        // narrow width would push empty pieces.
        if (!piece.empty() && measure.MeasureText(candidate, pixelSize, style).x > width) {
            out.push_back(piece);
            piece = std::string(word.substr(i, next - i));
        } else {
            piece = std::move(candidate);
        }
        i = next;
    }
    // The last piece is not pushed: it becomes the caller's current line, so the next word can
    // still join it.
    rest = piece;
}

}  // namespace

TUG_COMPONENT(Text, Graphic)

void Text::Reflect(TypeBuilder<Text>& t) {
    (void)kNames;
    t.field("text", &Text::text_)
        .field("fontSize", &Text::fontSize)
        .field("bold", &Text::bold)
        .field("alignment", &Text::alignment)
        .field("horizontalOverflow", &Text::horizontalOverflow)
        .field("verticalOverflow", &Text::verticalOverflow)
        .field("lineSpacing", &Text::lineSpacing)
        .field("bestFit", &Text::bestFit)
        .field("bestFitMinSize", &Text::bestFitMinSize)
        .field("bestFitMaxSize", &Text::bestFitMaxSize);
}

Text::Text() {
    color = {0.196f, 0.196f, 0.196f, 1.0f};
}

// Wrapping drops leading and trailing spaces and joins words with a single one, while a negative
// width keeps each paragraph as it is. Empty text gives one empty line, and a trailing "\n" adds
// one.
std::vector<std::string> Text::WrapLines(RenderDevice& measure, std::string_view text,
                                         int pixelSize, FontStyle style, float width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view paragraph = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (width < 0.0f) {
            lines.emplace_back(paragraph);
        } else {
            std::string line;
            std::size_t p = 0;
            bool any = false;
            // p may equal the size (an empty paragraph or a trailing space), which yields one
            // empty word; p then becomes size + 1 and ends the loop.
            while (p <= paragraph.size()) {
                std::size_t q = paragraph.find(' ', p);
                if (q == std::string_view::npos) q = paragraph.size();
                const std::string_view word = paragraph.substr(p, q - p);
                p = q + 1;
                if (word.empty()) continue;
                any = true;
                std::string candidate =
                    line.empty() ? std::string(word) : line + " " + std::string(word);
                if (measure.MeasureText(candidate, pixelSize, style).x <= width) {
                    line = std::move(candidate);
                    continue;
                }
                if (!line.empty()) lines.push_back(line);
                // At 10 pixels a character and width 50, "ab cdefghi" first pushes "ab"; the
                // second word is 70 wide, so BreakWord pushes "cdefg" and leaves "hi" as the
                // current line.
                if (measure.MeasureText(word, pixelSize, style).x > width) {
                    BreakWord(measure, word, pixelSize, style, width, lines, line);
                } else {
                    line = std::string(word);
                }
            }
            // A paragraph without words still makes a line, so blank lines keep their height.
            if (!line.empty() || !any) lines.push_back(line);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

const Text::Layout& Text::Compute(Layout& cache, float width, float height, float scale,
                                  bool allowBestFit) const {
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && width >= 0.0f;
    const bool fit = allowBestFit && bestFit;
    // The key covers the fields and arguments the result is computed from; a new field that
    // affects the lines must be added here and in the assignments below, or stale lines stay in
    // use.
    if (cache.text == text_ && cache.requestedSize == fontSize && cache.width == width &&
        cache.height == height && cache.scale == scale && cache.bold == bold &&
        cache.wrap == wrap && cache.bestFit == fit && cache.minSize == bestFitMinSize &&
        cache.maxSize == bestFitMaxSize && cache.lineSpacing == lineSpacing) {
        return cache;
    }
    cache.text = text_;
    cache.requestedSize = fontSize;
    cache.width = width;
    cache.height = height;
    cache.scale = scale;
    cache.bold = bold;
    cache.wrap = wrap;
    cache.bestFit = fit;
    cache.minSize = bestFitMinSize;
    cache.maxSize = bestFitMaxSize;
    cache.lineSpacing = lineSpacing;

    RenderDevice& measure = UISystem::MeasureDevice();
    const float s = scale > 0.0f ? scale : 1.0f;
    // Fonts are measured at whole pixel sizes of at least 1: size 14 at scale 1.25 is 17.5,
    // rounded to 18.
    auto pixelsOf = [s](int size) { return std::max(1, static_cast<int>(std::lround(size * s))); };
    auto lineHeightOf = [&](int size) {
        // One fixed sample gives the same height to every line, whatever letters it holds.
        return measure.MeasureText("Ag", pixelsOf(size), style()).y * lineSpacing / s;
    };
    auto linesAt = [&](int size) {
        return WrapLines(measure, text_, pixelsOf(size), style(), wrap ? width * s : -1.0f);
    };
    auto widest = [&](const std::vector<std::string>& lines, int size) {
        float w = 0.0f;
        for (const auto& l : lines)
            w = std::max(w, measure.MeasureText(l, pixelsOf(size), style()).x);
        return w / s;
    };

    int size = std::max(1, fontSize);
    if (fit) {
        // The largest size whose lines fit the rectangle.
        int lo = std::max(1, std::min(bestFitMinSize, bestFitMaxSize));
        int hi = std::max(lo, bestFitMaxSize);
        // The smallest size is the answer when none fits. The search assumes that sizes below a
        // fitting one fit too: from 10 to 40 with 30 as the largest fit, it tries 25, 33, 29, 31
        // and 30.
        size = lo;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const auto lines = linesAt(mid);
            // The width is tested as well because lines that are not wrapped can be wider than the
            // rectangle; 0.01 absorbs rounding from the division by s.
            const bool fits =
                static_cast<float>(lines.size()) * lineHeightOf(mid) <= height + 0.01f &&
                widest(lines, mid) <= width + 0.01f;
            if (fits) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    cache.size = size;
    cache.lines = linesAt(size);
    cache.lineHeight = lineHeightOf(size);
    cache.widths.clear();
    for (const auto& l : cache.lines) {
        cache.widths.push_back(measure.MeasureText(l, pixelsOf(size), style()).x / s);
    }
    return cache;
}

void Text::CalculateLayoutInput(int axis) {
    const Canvas* c = canvas();
    const float scale = c != nullptr ? c->scaleFactor() : 1.0f;
    if (axis == 0) {
        // The preferred width is that of the longest unwrapped line at fontSize; best fit is left
        // out because there is no rectangle to fit yet.
        const Layout& l = Compute(measureWidth_, -1.0f, -1.0f, scale, false);
        float w = 0.0f;
        for (float x : l.widths) w = std::max(w, x);
        preferred_[0] = w;
        return;
    }
    const RectTransform* rt = rectTransform();
    const float width = rt != nullptr ? rt->size().x : 0.0f;
    const Layout& l = Compute(measureHeight_, width, -1.0f, scale, false);
    preferred_[1] = static_cast<float>(l.lines.size()) * l.lineHeight;
}

void Text::Draw(UIDrawContext& context) {
    const Color c = DrawnColor(context.groupAlpha);
    RectTransform* rt = rectTransform();
    if (rt == nullptr || text_.empty()) return;
    const Rect r = rt->rect();
    const float scale = context.pixelScale;
    // Computed before the alpha test, so lines() and usedFontSize() are also updated for fully
    // transparent text.
    const Layout& l = Compute(layout_, r.width, r.height, scale, true);
    if (c.a <= 0.0f || l.lines.empty()) return;

    std::size_t count = l.lines.size();
    if (verticalOverflow == VerticalWrapMode::Truncate && l.lineHeight > 0.0f) {
        // Lines that do not fit the height are dropped (half a pixel of slack).
        const float slack = 0.5f / std::max(scale, 1e-6f);
        count = std::min(count, static_cast<std::size_t>(
                                    std::max(0.0f, std::floor((r.height + slack) / l.lineHeight))));
    }
    if (count == 0) return;
    // Only the lines left after truncation count, so alignment places what is really drawn.
    const float block = static_cast<float>(count) * l.lineHeight;
    // Relies on TextAnchor listing its values row by row, three to a row: 5 is row 1, column 2,
    // the middle right.
    const int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    float top = r.yMax();
    if (row == 1) top = r.center().y + block * 0.5f;
    if (row == 2) top = r.y + block;
    // Must round as Compute does, or the drawn text would not match the widths used for alignment.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(l.size * scale)));
    for (std::size_t i = 0; i < count; ++i) {
        const float w = l.widths[i];
        float x = r.x;
        if (column == 1) x = r.center().x - w * 0.5f;
        if (column == 2) x = r.xMax() - w;
        const Vector2 corner = context.localToPixels.Apply({x, top - l.lineHeight * i});
        // Whole pixels keep the glyphs on the pixel grid.
        const Vector2 topLeft{std::round(corner.x), std::round(corner.y)};
        context.device().DrawText(l.lines[i], topLeft, pixelSize, c,
                                  bold ? FontStyle::Bold : FontStyle::Regular);
    }
}

}  // namespace tug
