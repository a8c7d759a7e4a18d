#pragma once
// TextCache: strings rasterised through SDL_ttf, kept as textures while they keep being drawn.
// Private to the render device; game code draws text through RenderDevice::DrawText.
// Strings and the fonts opened per pixel size are both let go once unused for a while, so a
// run through many screens of differently scaled text stays flat.
#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/render_device.h"

namespace tug {

class TextCache {
  public:
    struct Entry {
        TextureId texture = 0;
        int width = 0;
        int height = 0;
        std::int64_t lastUsed = 0;
    };

    /// Fonts open at once at most (each holds its own copy of the face, over 100 kB with its
    /// shaping tables); text fitted to its box tries many sizes, and only a few stay in use.
    static constexpr int kMaxFonts = 16;

    /// The packaged fonts, regular and bold.
    static void SetFontFiles(std::string regular, std::string bold);

    explicit TextCache(RenderDevice& device) : device_(device) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The rendered string, made now when missing; nullptr when it cannot be rendered (empty
    /// text, no font).
    const Entry* Get(std::string_view text, int pixelSize, FontStyle style, std::int64_t frame);
    Vector2 Measure(std::string_view text, int pixelSize, FontStyle style);
    /// Frees strings not drawn and fonts not used for a while (called once per frame).
    void Evict(std::int64_t frame);
    /// Frees every texture and font.
    void Clear();
    int count() const { return static_cast<int>(entries_.size()); }
    int fontCount() const { return static_cast<int>(fonts_.size()); }

  private:
    struct Key {
        std::string text;
        int size = 0;
        int style = 0;
    };
    struct KeyView {
        std::string_view text;
        int size = 0;
        int style = 0;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const {
            return std::hash<std::string_view>{}(k.text) ^
                   (static_cast<std::size_t>(k.size) * 0x9E3779B97F4A7C15ull) ^
                   static_cast<std::size_t>(k.style);
        }
        std::size_t operator()(const Key& k) const {
            return (*this)(KeyView{k.text, k.size, k.style});
        }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView View(const Key& k) { return {k.text, k.size, k.style}; }
        static KeyView View(const KeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            KeyView x = View(a);
            KeyView y = View(b);
            return x.size == y.size && x.style == y.style && x.text == y.text;
        }
    };

    TTF_Font* Font(int pixelSize, FontStyle style);
    void CloseFonts();
    void CloseLeastRecentFont();
    bool Rasterise(std::string_view text, TTF_Font* font, Entry& entry);

    struct OpenFont {
        TTF_Font* font = nullptr;
        std::int64_t lastUsed = 0;
    };

    RenderDevice& device_;
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> entries_;
    std::unordered_map<int, OpenFont> fonts_;  // key: size * 2 + style
    // The latest frame seen by Get or Evict; measuring carries no frame of its own.
    std::int64_t frame_ = 0;
    std::string scratchText_;
    std::vector<std::uint8_t> scratchPixels_;
    bool ttfStarted_ = false;
    bool ttfFailed_ = false;
    bool fontErrorLogged_ = false;
};

}  // namespace tug
