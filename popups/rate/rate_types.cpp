/*
 * Keeps the rating components registered and draws their star pictures in code instead of loading
 * image files. RegisterRateTypes names the types, then defines one gold and one silver sprite from
 * StarImage. StarImage builds a ten-point outline in 0..1 coordinates and turns the share of each
 * pixel inside it into alpha.
 */
#include "popups/rate/rate_types.h"

#include <array>
#include <cmath>

#include "engine/render/sprite.h"
#include "popups/rate/button_scale.h"
#include "popups/rate/rate_manager.h"
#include "popups/rate/rate_us.h"
#include "popups/rate/review_client.h"
#include "popups/rate/vesk_rate.h"

namespace tug {

namespace Vesk::Rate {
static void UseRateTypes() {
    TUG_USE_TYPE(RateManager);
    TUG_USE_TYPE(ButtonScale);
    TUG_USE_TYPE(VeskRate);
}
}  // namespace Vesk::Rate

namespace PopupSystem {
static void UseRateUsTypes() {
    TUG_USE_TYPE(RateUs);
}
}  // namespace PopupSystem

namespace {

constexpr int kStarPixels = 96;

/// A five-pointed star, point up, in `color`, smoothed by 4 x 4 samples a pixel.
Image StarImage(Color32 color) {
    constexpr float kPi = 3.14159265f;
    std::array<Vector2, 10> points{};
    for (int i = 0; i < 10; ++i) {
        // Even points are the tips at radius 0.5, odd ones the notches at 0.2.
        const float radius = (i % 2 == 0) ? 0.5f : 0.2f;
        // Starts at 90 degrees and steps by 36. Subtracting the sine makes y grow downwards, so
        // point 0 lies at (0.5, 0.04), near the top row.
        const float angle = kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        points[static_cast<std::size_t>(i)] = {0.5f + radius * std::cos(angle),
                                               0.54f - radius * std::sin(angle)};
    }
    auto inside = [&points](float x, float y) {
        bool in = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vector2 a = points[i];
            const Vector2 b = points[j];
            // Even-odd test: each edge crossed to the right of the sample flips the result. The
            // first condition admits only edges whose ends differ in y, so the division cannot be
            // by zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    };
    Image image;
    image.Resize(kStarPixels, kStarPixels);
    for (int y = 0; y < kStarPixels; ++y) {
        for (int x = 0; x < kStarPixels; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const float u =
                        (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f) /
                        kStarPixels;
                    const float v =
                        (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f) /
                        kStarPixels;
                    hits += inside(u, v) ? 1 : 0;
                }
            }
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * kStarPixels + x) * 4];
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            // Coverage out of 16 samples scales the alpha: 8 hits at alpha 255 give 127. The
            // colour is written even with no hits.
            p[3] = static_cast<std::uint8_t>(color.a * hits / 16);
        }
    }
    return image;
}

}  // namespace

void RegisterRateTypes() {
    Vesk::Rate::UseRateTypes();
    PopupSystem::UseRateUsTypes();
    TUG_USE_TYPE(ReviewClient);
    // A static initialiser runs once, so repeated calls do not define the sprites again.
    static const bool defined = [] {
        Sprite::Define("Rate/GoldStar",
                       Sprite::FromImage(StarImage({255, 200, 61, 255}), kStarPixels));
        Sprite::Define("Rate/SilverStar",
                       Sprite::FromImage(StarImage({201, 204, 214, 255}), kStarPixels));
        return true;
    }();
    (void)defined;
}

}  // namespace tug
