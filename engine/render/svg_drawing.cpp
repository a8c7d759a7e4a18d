/*
 * Loads SVG text and turns it into pixels at the sizes asked for. FromText strips the size
 * attributes from the root tag and leaves a marker in their place; Rasterise fills in the marker
 * for each size and has SDL_image draw the result. Load adds a cache of living drawings keyed by
 * file, while Raster keeps a short list of recent sizes inside each drawing. That list and its
 * counter are mutable, so a const call to Raster still changes state shared by all holders of the
 * drawing.
 */
#include "engine/render/svg_drawing.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/world.h"

namespace tug {
namespace {

// Weak references, so the map does not keep a drawing alive; an entry whose drawing has gone is
// replaced by the next successful Load of that file.
std::map<std::string, std::weak_ptr<const SvgDrawing>>& Loaded() {
    static std::map<std::string, std::weak_ptr<const SvgDrawing>> loaded;
    return loaded;
}

std::filesystem::path FileOf(const std::string& path) {
    std::filesystem::path file = World::ContentRoot() / path;
    if (file.extension() != ".svg") file += ".svg";
    return file;
}

/// Where the root <svg ...> tag's attributes start and end, or false.
bool RootTag(const std::string& text, std::size_t& begin, std::size_t& end) {
    std::size_t at = 0;
    while ((at = text.find("<svg", at)) != std::string::npos) {
        const char next = at + 4 < text.size() ? text[at + 4] : '\0';
        if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>') break;
        at += 4;
    }
    if (at == std::string::npos) return false;
    begin = at + 4;
    char quote = '\0';
    // Quotes are tracked because a '>' inside an attribute value does not close the tag.
    for (std::size_t i = begin; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != '\0') {
            if (c == quote) quote = '\0';
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            // The slash of a self-closing tag stays outside the range, so it survives in the text
            // that follows the attributes.
            end = i > begin && text[i - 1] == '/' ? i - 1 : i;
            return true;
        }
    }
    return false;
}

/// The root tag's attributes without those that set its size, and whether it has a viewBox.
std::string SizelessAttributes(const std::string& attributes, bool& viewBox) {
    std::string out;
    std::size_t i = 0;
    viewBox = false;
    // Takes one name, equals sign and quoted value per turn; a malformed remainder ends the loop
    // and is dropped. From width="24" viewBox="0 0 24 24" just the viewBox part is kept.
    while (i < attributes.size()) {
        const std::size_t nameStart = attributes.find_first_not_of(" \t\r\n", i);
        if (nameStart == std::string::npos) break;
        std::size_t eq = attributes.find('=', nameStart);
        if (eq == std::string::npos) break;
        std::string name = attributes.substr(nameStart, eq - nameStart);
        name.erase(name.find_last_not_of(" \t\r\n") + 1);
        const std::size_t open = attributes.find_first_of("\"'", eq);
        if (open == std::string::npos) break;
        const std::size_t close = attributes.find(attributes[open], open + 1);
        if (close == std::string::npos) break;
        if (name == "viewBox") viewBox = true;
        if (name != "width" && name != "height" && name != "preserveAspectRatio") {
            out += " " + attributes.substr(nameStart, close + 1 - nameStart);
        }
        i = close + 1;
    }
    return out;
}

}  // namespace

int SvgDrawing::RasterSide(float pixels) {
    if (!(pixels > 1.0f)) return 1;
    int side = static_cast<int>(std::ceil(std::min(pixels, static_cast<float>(kMaxSide))));
    // Steps of an eighth of the power of two below (at least 4 px): at most 12.5 % larger.
    int power = 1;
    while (power * 2 <= side) power *= 2;
    // For 300 pixels power is 256 and step 32, so the side becomes 320; for 50 the step is 4 and
    // the side 52.
    const int step = std::max(4, power / 8);
    return std::min(kMaxSide, (side + step - 1) / step * step);
}

bool SvgDrawing::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(FileOf(path), ec);
}

std::shared_ptr<const SvgDrawing> SvgDrawing::Load(const std::string& path, std::string& error) {
    const std::filesystem::path file = FileOf(path);
    auto& loaded = Loaded();
    if (auto it = loaded.find(file.string()); it != loaded.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the drawing " + file.string();
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto drawing = FromText(text.str(), file.string(), error);
    // Failures are not recorded, so a later call reads the file again.
    if (drawing) loaded[file.string()] = drawing;
    return drawing;
}

std::shared_ptr<const SvgDrawing> SvgDrawing::FromText(std::string text, std::string file,
                                                       std::string& error) {
    std::size_t begin = 0, end = 0;
    if (!RootTag(text, begin, end)) {
        error = "the drawing " + file + " is not an SVG picture (no <svg> tag)";
        return nullptr;
    }
    bool viewBox = false;
    const std::string attributes = SizelessAttributes(text.substr(begin, end - begin), viewBox);
    if (!viewBox) {
        error = "the drawing " + file + " has no viewBox on its <svg> tag (needed to size it)";
        return nullptr;
    }
    auto drawing = std::make_shared<SvgDrawing>();
    // The size attributes are set per raster: keep the text with a marker where they go.
    drawing->text_ = text.substr(0, begin) + attributes + " %SIZE%" + text.substr(end);
    drawing->file_ = std::move(file);
    // A small trial raster makes an unreadable drawing fail here, with a message, rather than at
    // its first draw.
    if (!Rasterise(drawing->text_, 8, 8)) {
        error = "cannot read the drawing " + drawing->file_ + ": " + IMG_GetError();
        return nullptr;
    }
    return drawing;
}

std::shared_ptr<const Image> SvgDrawing::Rasterise(const std::string& text, int width, int height) {
    std::string sized = text;
    const std::size_t marker = sized.find("%SIZE%");
    // Needs the marker that FromText put in; without it replace would throw. Turning off the
    // aspect ratio lets a square viewBox fill, say, 320 x 64.
    sized.replace(marker, 6,
                  "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
                      "\" preserveAspectRatio=\"none\"");
    // Reads straight from sized without copying, so that string must outlive the SDL_RWclose
    // below. The loader does not close rw itself.
    SDL_RWops* rw = SDL_RWFromConstMem(sized.data(), static_cast<int>(sized.size()));
    if (rw == nullptr) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    if (surface == nullptr) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (rgba == nullptr) return nullptr;
    auto image = std::make_shared<Image>();
    image->Resize(rgba->w, rgba->h);
    const auto* rows = static_cast<const std::uint8_t*>(rgba->pixels);
    // Rows are copied one at a time because a surface's pitch can be wider than width * 4, while
    // the image's pixels are packed without gaps.
    for (int y = 0; y < rgba->h; ++y) {
        std::copy_n(rows + static_cast<std::ptrdiff_t>(y) * rgba->pitch, rgba->w * 4,
                    image->pixels.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return image;
}

std::shared_ptr<const Image> SvgDrawing::Raster(float width, float height) const {
    const int w = RasterSide(width);
    const int h = RasterSide(height);
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        if (kept_[i].width == w && kept_[i].height == h) {
            // Moves the hit to the front and shifts the ones before it back by one: A, B, C with a
            // hit on C becomes C, A, B.
            if (i > 0)
                std::rotate(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(i),
                            kept_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return kept_.front().image;
        }
    }
    auto image = Rasterise(text_, w, h);
    if (!image) return nullptr;
    ++rasterCount_;
    // Newest first, so pop_back drops the size unused for longest; whoever still holds that image
    // keeps it alive.
    kept_.insert(kept_.begin(), {w, h, image});
    if (kept_.size() > static_cast<std::size_t>(kKeptSizes)) kept_.pop_back();
    return image;
}

Color32 SvgDrawing::MeanColour() const {
    // Bypasses the kept list, so neither the recent sizes nor rasterCount_ change.
    auto image = Rasterise(text_, 64, 64);
    if (!image) return {0, 0, 0, 0};
    double r = 0, g = 0, b = 0, weight = 0;
    for (std::size_t i = 0; i + 3 < image->pixels.size(); i += 4) {
        // Each pixel counts by its alpha. An opaque red pixel and a blue one at alpha 128 weigh
        // 1.502 together, giving 255 / 1.502 = 170 red and 128 / 1.502 = 85 blue.
        const double a = image->pixels[i + 3] / 255.0;
        r += image->pixels[i] * a;
        g += image->pixels[i + 1] * a;
        b += image->pixels[i + 2] * a;
        weight += a;
    }
    if (weight <= 0.0) return {0, 0, 0, 0};
    auto channel = [weight](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v / weight, 0.0, 255.0)));
    };
    return {channel(r), channel(g), channel(b), 255};
}

}  // namespace tug
