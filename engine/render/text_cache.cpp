/*
 * Keeps rendered strings as device textures, and the fonts that draw them, for reuse across
 * frames. Get looks a string up by text, size and style; on a miss it finds or opens the font,
 * makes a texture and stores the entry, evicting first when the store is full. The frame number
 * passed to Get or Evict is the clock for both fonts and strings, and Measure stamps fonts with
 * the last one seen. Measure and Rasterise share a scratch string, so neither can rely on its
 * contents after calling the other.
 */
#include "engine/render/text_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/log/log.h"

namespace tug {
namespace {

constexpr std::int64_t kKeepFrames = 600;  // a string or font unused for this long is freed
constexpr std::size_t kMaxEntries = 1024;

struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

FontFiles& Files() {
    static FontFiles files;
    return files;
}

}  // namespace

// The paths are shared by every TextCache and read when a font is opened, so fonts already open
// keep their old face until they are closed.
void TextCache::SetFontFiles(std::string regular, std::string bold) {
    Files().regular = std::move(regular);
    Files().bold = std::move(bold);
}

TextCache::~TextCache() {
    // The device's textures go with the device; only the fonts are ours to close here.
    entries_.clear();
    CloseFonts();
}

// Unlike the destructor, this destroys the textures through the device, so the device must still
// be usable here. Pointers obtained from Get are dead afterwards.
void TextCache::Clear() {
    for (auto& [key, entry] : entries_) device_.DestroyTexture(entry.texture);
    entries_.clear();
    CloseFonts();
}

// Fonts must be closed before TTF_Quit. Resetting the flag lets the next Font call start SDL_ttf
// again.
void TextCache::CloseFonts() {
    for (auto& [key, open] : fonts_) TTF_CloseFont(open.font);
    fonts_.clear();
    if (ttfStarted_) {
        TTF_Quit();
        ttfStarted_ = false;
    }
}

// The returned font stays owned by the cache and may be closed by a later call that needs room for
// another.
TTF_Font* TextCache::Font(int pixelSize, FontStyle style) {
    // Size and style share one integer: 20 regular is 40, 20 bold is 41.
    int key = pixelSize * 2 + (style == FontStyle::Bold ? 1 : 0);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.font;
    }
    // A failed start is not tried again, while a font that fails to open is retried on the next
    // call but logged once.
    if (ttfFailed_) return nullptr;
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            Log::Errorf("TEXT: cannot start SDL_ttf: {}", TTF_GetError());
            ttfFailed_ = true;
            return nullptr;
        }
        ttfStarted_ = true;
    }
    const std::string& path = style == FontStyle::Bold ? Files().bold : Files().regular;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (font == nullptr) {
        if (!fontErrorLogged_) {
            Log::Errorf("TEXT: cannot open font {}: {} (is fonts-dejavu-core installed?)", path,
                        TTF_GetError());
            fontErrorLogged_ = true;
        }
        return nullptr;
    }
    if (fonts_.size() >= static_cast<std::size_t>(kMaxFonts)) CloseLeastRecentFont();
    fonts_.emplace(key, OpenFont{font, frame_});
    return font;
}

void TextCache::CloseLeastRecentFont() {
    auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
        return a.second.lastUsed < b.second.lastUsed;
    });
    if (oldest == fonts_.end()) return;
    TTF_CloseFont(oldest->second.font);
    fonts_.erase(oldest);
}

// Measures without rendering. With no font, "abcd" at 20 pixels is taken as 0.55 * 20 * 4 = 44
// wide and 20 high; the estimate counts bytes, not characters.
Vector2 TextCache::Measure(std::string_view text, int pixelSize, FontStyle style) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (text.empty()) return {};
    TTF_Font* font = Font(pixelSize, style);
    if (font == nullptr) {
        // Without a font, a rough box keeps layouts from collapsing.
        return {0.55f * pixelSize * static_cast<float>(text.size()), static_cast<float>(pixelSize)};
    }
    int widest = 0;
    int lines = 0;
    std::size_t start = 0;
    // The <= lets the empty piece after a final newline count, so "a" followed by a newline has
    // two lines.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        scratchText_.assign(text.substr(start, end - start));
        int w = 0;
        int h = 0;
        if (!scratchText_.empty() && TTF_SizeUTF8(font, scratchText_.c_str(), &w, &h) == 0) {
            widest = std::max(widest, w);
        }
        ++lines;
        start = end + 1;
    }
    // Lines are one skip apart and the last adds the full font height: two lines with skip 24 and
    // height 23 give 47.
    int height = TTF_FontLineSkip(font) * (lines - 1) + TTF_FontHeight(font);
    return {static_cast<float>(widest), static_cast<float>(height)};
}

bool TextCache::Rasterise(std::string_view text, TTF_Font* font, Entry& entry) {
    scratchText_.assign(text);
    // The key holds no colour, so glyphs are rendered white. A wrap length of 0 below breaks at
    // newlines only, which the plain call does not do.
    const SDL_Color white{255, 255, 255, 255};
    bool multiline = text.find('\n') != std::string_view::npos;
    SDL_Surface* surface =
        multiline ? TTF_RenderUTF8_Blended_Wrapped(font, scratchText_.c_str(), white, 0)
                  : TTF_RenderUTF8_Blended(font, scratchText_.c_str(), white);
    if (surface == nullptr) {
        Log::Warningf("TEXT: cannot render \"{}\": {}", scratchText_, TTF_GetError());
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (rgba == nullptr) {
        Log::Warningf("TEXT: cannot convert \"{}\": {}", scratchText_, SDL_GetError());
        return false;
    }
    entry.width = rgba->w;
    entry.height = rgba->h;
    scratchPixels_.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(scratchPixels_.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    entry.texture = device_.CreateTexture(entry.width, entry.height, scratchPixels_.data());
    return entry.texture != 0;
}

const TextCache::Entry* TextCache::Get(std::string_view text, int pixelSize, FontStyle style,
                                       std::int64_t frame) {
    frame_ = frame;
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (text.empty()) return nullptr;
    int styleKey = style == FontStyle::Bold ? 1 : 0;
    // The view finds an entry without building a std::string; its fields must agree with those of
    // the Key stored below.
    auto it = entries_.find(KeyView{text, pixelSize, styleKey});
    if (it != entries_.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    TTF_Font* font = Font(pixelSize, style);
    if (font == nullptr) return nullptr;
    Entry entry;
    entry.lastUsed = frame;
    if (device_.BackendWantsPixels()) {
        if (!Rasterise(text, font, entry)) return nullptr;
    } else {
        // Nobody looks at the pixels: a texture of the right size keeps the counts honest.
        Vector2 size = Measure(text, pixelSize, style);
        // Text such as a lone newline measures 0 wide, and a texture needs at least one pixel.
        entry.width = std::max(1, static_cast<int>(size.x));
        entry.height = std::max(1, static_cast<int>(size.y));
        entry.texture = device_.CreateTexture(entry.width, entry.height, nullptr);
        if (entry.texture == 0) return nullptr;
    }
    // Done before the insert, so the new entry is not a candidate for removal.
    if (entries_.size() >= kMaxEntries) Evict(frame);
    auto [pos, inserted] = entries_.emplace(Key{std::string(text), pixelSize, styleKey}, entry);
    return &pos->second;
}

void TextCache::Evict(std::int64_t frame) {
    frame_ = frame;
    // Rendered strings keep their textures; a font is needed again only for new ones.
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        // A font last used at frame 100 is kept at frame 699 and closed at 700; strings follow the
        // same rule below.
        if (frame - it->second.lastUsed >= kKeepFrames) {
            TTF_CloseFont(it->second.font);
            it = fonts_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame - it->second.lastUsed >= kKeepFrames) {
            device_.DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    if (entries_.size() < kMaxEntries) return;
    // Still full of strings in use: drop the least recently drawn half.
    std::vector<std::int64_t> ages;
    ages.reserve(entries_.size());
    for (auto& [key, entry] : entries_) ages.push_back(entry.lastUsed);
    // Finds the middle age without a full sort. Ages 1, 2, 3, 4 give a cutoff of 3, so 1 and 2 go
    // and ages equal to the cutoff stay.
    std::nth_element(ages.begin(), ages.begin() + static_cast<std::ptrdiff_t>(ages.size() / 2),
                     ages.end());
    std::int64_t cutoff = ages[ages.size() / 2];
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastUsed < cutoff) {
            device_.DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tug
