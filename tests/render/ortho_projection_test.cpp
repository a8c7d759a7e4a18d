#include "engine/render/ortho_projection.h"

#include <gtest/gtest.h>

namespace tug {
namespace {

void ExpectNear(Vector3 got, Vector3 want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

struct ScreenCase {
    int width;
    int height;
    Rect viewport;
    float halfWidth;  // visible half-width in world units for orthographic size 5
};

class OrthoScreens : public ::testing::TestWithParam<ScreenCase> {
  protected:
    OrthoProjection Make() const {
        OrthoProjection p;
        p.screenWidth = GetParam().width;
        p.screenHeight = GetParam().height;
        p.viewport = GetParam().viewport;
        return p;
    }
};

TEST_P(OrthoScreens, ScreenCornersMapToTheVisibleArea) {
    const ScreenCase& c = GetParam();
    OrthoProjection p = Make();
    const Rect r = p.pixelRect();
    // Corners of the camera's own rectangle land on the edges of its view, at the camera's z.
    ExpectNear(p.ScreenToWorldPoint({r.x, r.y, 0}), {-c.halfWidth, -5.0f, -10.0f});
    ExpectNear(p.ScreenToWorldPoint({r.xMax(), r.yMax(), 0}), {c.halfWidth, 5.0f, -10.0f});
    ExpectNear(p.ScreenToWorldPoint({r.x + r.width / 2, r.y + r.height / 2, 10}), {0, 0, 0});
    // Half the distance between the world points of (0, 0) and (screen width, 0).
    float half = 0.5f * Vector3::Distance(p.ScreenToWorldPoint({0, 0, 0}),
                                          p.ScreenToWorldPoint({float(c.width), 0, 0}));
    EXPECT_NEAR(half, c.halfWidth, 1e-3f);
}

TEST_P(OrthoScreens, ConversionsInvertEachOther) {
    OrthoProjection p = Make();
    p.position = {1.5f, -2.0f, -10.0f};
    p.rotation = Quaternion::EulerZ(30.0f);
    for (Vector3 world : {Vector3{0, 0, 0}, Vector3{3, 4, 0}, Vector3{-7.25f, 2.5f, 1}}) {
        Vector3 screen = p.WorldToScreenPoint(world);
        EXPECT_NEAR(screen.z, world.z + 10.0f, 1e-4f);
        ExpectNear(p.ScreenToWorldPoint(screen), world, 2e-3f);
        ExpectNear(p.ViewportToWorldPoint(p.WorldToViewportPoint(world)), world, 2e-3f);
        ExpectNear(p.ScreenToViewportPoint(screen), p.WorldToViewportPoint(world), 1e-4f);
        // Drawing puts the point at the same place, counted from the top.
        Vector2 pixel = p.WorldToPixels().Apply({world.x, world.y});
        EXPECT_NEAR(pixel.x, screen.x, 2e-2f);
        EXPECT_NEAR(pixel.y, float(p.screenHeight) - screen.y, 2e-2f);
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneAndTabletScreens, OrthoScreens,
                         ::testing::Values(
                             // 9:16: 5 * 1080 / 1920 = 2.8125 world units each side of the centre.
                             ScreenCase{1080, 1920, {0, 0, 1, 1}, 2.8125f},
                             ScreenCase{1080, 2340, {0, 0, 1, 1}, 5.0f * 1080.0f / 2340.0f},
                             ScreenCase{1080, 2400, {0, 0, 1, 1}, 2.25f},
                             // The same tall screen letterboxed to a 1:2 band (y 0.05, height 0.9).
                             ScreenCase{1080, 2400, {0, 0.05f, 1, 0.9f}, 2.5f},
                             ScreenCase{1536, 2048, {0, 0, 1, 1}, 3.75f}));

TEST(OrthoProjection, LetterboxedViewportMapsToItsBandOfPixels) {
    OrthoProjection p;
    p.screenWidth = 1080;
    p.screenHeight = 2400;
    p.viewport = {0.0f, 0.05f, 1.0f, 0.9f};
    EXPECT_EQ(p.pixelRect(), (Rect{0, 120, 1080, 2160}));
    EXPECT_FLOAT_EQ(p.aspect(), 0.5f);
    EXPECT_EQ(p.devicePixelRect(), (PixelRect{0, 120, 1080, 2160}));
    // The view's top edge is 120 px below the top of the output.
    EXPECT_NEAR(p.WorldToPixels().Apply({0, 5}).y, 120.0f, 1e-3f);
    // The screen's bottom row lies below the band: viewport y < 0, world y below -5.
    EXPECT_LT(p.ScreenToViewportPoint({540, 0, 0}).y, 0.0f);
    EXPECT_LT(p.ScreenToWorldPoint({540, 0, 0}).y, -5.0f);
}

TEST(OrthoProjection, ViewportOutsideTheScreenIsClipped) {
    OrthoProjection p;
    p.screenWidth = 100;
    p.screenHeight = 200;
    p.viewport = {0.5f, -0.5f, 1.0f, 1.0f};
    EXPECT_EQ(p.pixelRect(), (Rect{50, 0, 50, 100}));
    p.viewport = {2.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(p.devicePixelRect().width, 0);
    EXPECT_FLOAT_EQ(p.aspect(), 1.0f);
}

TEST(OrthoProjection, SizeAndPositionZoomAndPan) {
    OrthoProjection p;
    p.screenWidth = 1080;
    p.screenHeight = 1920;
    p.orthographicSize = 2.0f;
    p.position = {3.0f, 1.0f, -10.0f};
    // The camera's position is the centre of the screen; 2 units up is the top edge.
    ExpectNear(p.WorldToScreenPoint({3, 1, 0}), {540, 960, 10});
    ExpectNear(p.WorldToScreenPoint({3, 3, 0}), {540, 1920, 10});
    EXPECT_NEAR(p.WorldToPixels().uniformScale(), 1920.0f / 4.0f, 1e-2f);
}

}  // namespace
}  // namespace tug
