#pragma once
// A known scene for picture tests of the drawing backends (window and off-screen): shapes, a
// texture drawn as cameras draw it (y up, mirrored) and text, with the pixels it must give.
#include <gtest/gtest.h>

#include "engine/render/render_device.h"
#include "engine/render/shape_builder.h"

namespace tug::testing {

constexpr Color kKnownSceneBlue{0.0f, 0.0f, 1.0f, 1.0f};

/// A 2 x 2 texture: top row red, green; bottom row black, white.
inline TextureId CheckerTexture(RenderDevice& target) {
    const std::uint8_t pixels[16] = {255, 0, 0, 255, 0,   255, 0,   255,
                                     0,   0, 0, 255, 255, 255, 255, 255};
    return target.CreateTexture(2, 2, pixels);
}

/// Begins a frame on a 540 x 960 output and draws: a blue background; a red rounded rectangle
/// (200 x 200 px at 170, 380, corner radius 40); `checker` over 100 x 100 px at (20, 800) with
/// y up, as cameras draw, and mirrored at (420, 800); "Tug" in bold at (20, 20). The frame is
/// left open.
inline void DrawKnownScene(RenderDevice& target, TextureId checker, GeometryBatch& batch) {
    target.BeginFrame(kKnownSceneBlue);
    batch.Clear();
    ShapeBuilder shapes(batch);
    shapes.RoundedRectangle({170, 380, 200, 200}, 40, Color32{255, 0, 0, 255});
    target.DrawBatch(batch);

    batch.Clear();
    float h = static_cast<float>(target.height());
    shapes.SetTransform(Affine2::Translation({0, h}) * Affine2::Scaling({1, -1}));
    shapes.Rectangle({20, h - 900, 100, 100}, {255, 255, 255, 255});
    shapes.TexturedRectangle({420, h - 900, 100, 100}, {1, 0, -1, 1}, {255, 255, 255, 255});
    target.DrawBatch(batch, checker);
    target.DrawText("Tug", {20, 20}, 48, Color::white(), FontStyle::Bold);
}

/// Checks `image` (the known scene read back) at known pixels; `textSize` is what the device
/// measures for the text.
inline void ExpectKnownScene(const Image& image, Vector2 textSize) {
    ASSERT_EQ(image.width, 540);
    ASSERT_EQ(image.height, 960);
    const Color32 blue{0, 0, 255, 255};
    const Color32 red{255, 0, 0, 255};
    struct Probe {
        const char* what;
        int x;
        int y;
        Color32 expected;
    };
    const Probe probes[] = {
        {"background top-left", 5, 5, blue},
        {"background bottom-right", 535, 955, blue},
        {"centre of the rounded rectangle", 270, 480, red},
        {"middle of its left edge", 172, 480, red},
        {"middle of its top edge", 270, 382, red},
        {"inside its bounding box, outside the round corner", 173, 383, blue},
        {"just outside its right edge", 372, 480, blue},
        {"texture top-left cell", 30, 810, {255, 0, 0, 255}},
        {"texture top-right cell", 110, 810, {0, 255, 0, 255}},
        {"texture bottom-left cell", 30, 890, {0, 0, 0, 255}},
        {"texture bottom-right cell", 110, 890, {255, 255, 255, 255}},
        {"mirrored texture top-left cell", 430, 810, {0, 255, 0, 255}},
        {"mirrored texture bottom-right cell", 510, 890, {0, 0, 0, 255}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        Color32 got = image.At(p.x, p.y);
        // Linear filtering may blend a texel's edge a little.
        EXPECT_NEAR(got.r, p.expected.r, 8);
        EXPECT_NEAR(got.g, p.expected.g, 8);
        EXPECT_NEAR(got.b, p.expected.b, 8);
    }
    // The text put light pixels in its box and nowhere else near it.
    int light = 0;
    for (int y = 20; y < 20 + static_cast<int>(textSize.y); ++y) {
        for (int x = 20; x < 20 + static_cast<int>(textSize.x); ++x)
            light += image.At(x, y).r > 200;
    }
    EXPECT_GT(light, 100);
    EXPECT_EQ(image.At(20 + static_cast<int>(textSize.x) + 10, 40), blue);
}

}  // namespace tug::testing
