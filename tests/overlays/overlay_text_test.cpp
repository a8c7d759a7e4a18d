/*
 * Checks the plain functions behind the overlays without a world or a screen: number formatting,
 * frame-time smoothing, label text and layout, and the list of recorders chosen by the switches.
 * The rounding and grouping cases come first, and the same forms return in the longer strings
 * further down. Times go in as seconds and come out as milliseconds and a rate, and memory goes in
 * as bytes and comes out as whole megabytes. An empty optional stands for a recorder that is not
 * valid.
 */
#include "effects/overlays/overlay_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace tug {
namespace {

TEST(OverlayFormatTest, FixedRoundsHalfAwayFromZero) {
    struct Case {
        float value;
        int decimals;
        const char* expected;
    };
    // 0.25 and -2.5 are exact ties, so they tell this rule from rounding to even, which would give
    // 0.2 and -2. A negative value that rounds to zero loses its sign, and 1e20f keeps nine
    // significant digits followed by zeros.
    const Case cases[] = {
        {16.6666f, 1, "16.7"}, {16.64f, 1, "16.6"}, {0.25f, 1, "0.3"},
        {0.05f, 1, "0.1"},     {9.96f, 1, "10.0"},  {0.0f, 1, "0.0"},
        {60.0f, 0, "60"},      {59.5f, 0, "60"},    {0.4f, 0, "0"},
        {999.5f, 0, "1000"},   {1e-7f, 1, "0.0"},   {123456.7f, 0, "123457"},
        {-2.5f, 0, "-3"},      {-0.04f, 1, "0.0"},  {1e20f, 0, "100000002000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OverlayFormat::Fixed(c.value, c.decimals), c.expected)
            << c.value << " with " << c.decimals;
    }
    EXPECT_EQ(OverlayFormat::Fixed(std::numeric_limits<float>::infinity(), 0), "Infinity");
    EXPECT_EQ(OverlayFormat::Fixed(std::numeric_limits<float>::quiet_NaN(), 1), "NaN");
}

TEST(OverlayFormatTest, GroupedSeparatesThousands) {
    EXPECT_EQ(OverlayFormat::Grouped(0), "0");
    EXPECT_EQ(OverlayFormat::Grouped(999), "999");
    EXPECT_EQ(OverlayFormat::Grouped(1000), "1,000");
    EXPECT_EQ(OverlayFormat::Grouped(1234567), "1,234,567");
    EXPECT_EQ(OverlayFormat::Grouped(-123456), "-123,456");
    // The smallest 64-bit value has no positive counterpart, so flipping its sign before grouping
    // would overflow.
    EXPECT_EQ(OverlayFormat::Grouped(std::numeric_limits<std::int64_t>::min()),
              "-9,223,372,036,854,775,808");
}

TEST(FPSDisplayTest, TextAndPause) {
    EXPECT_EQ(FPSDisplayLayout::Text(1.0f / 60.0f, 1.0f), "16.7 ms / 60 fps)");
    // 0.05 s is 50 ms and 1 / 0.05 = 20 frames. A time scale of 0.5 changes neither number, while
    // 0 replaces the text.
    EXPECT_EQ(FPSDisplayLayout::Text(0.05f, 0.5f), "50.0 ms / 20 fps)");
    EXPECT_EQ(FPSDisplayLayout::Text(1.0f / 60.0f, 0.0f), "Pause");
    // The first frames, before any smoothing, divide by zero without failing.
    EXPECT_EQ(FPSDisplayLayout::Text(0.0f, 1.0f), "0.0 ms / Infinity fps)");
}

TEST(FPSDisplayTest, SmoothingMovesATenthOfTheWay) {
    float smoothed = 0.0f;
    smoothed = SmoothFrameTime(smoothed, 0.02f);
    EXPECT_FLOAT_EQ(smoothed, 0.002f);
    // The gap shrinks to 0.9 of itself each time, so after 201 steps about 1e-11 of the first 0.02
    // is left.
    for (int i = 0; i < 200; ++i) smoothed = SmoothFrameTime(smoothed, 0.02f);
    EXPECT_NEAR(smoothed, 0.02f, 1e-6f);
}

TEST(OverlayLayoutTest, FontSizesAndRectanglesOnA1080By2400Screen) {
    EXPECT_EQ(FPSDisplayLayout::FontSize(2400), 48);
    EXPECT_EQ(RenderStatsLayout::FontSize(2400), 40);
    EXPECT_EQ(FPSDisplayLayout::Label(1080, 2400), (Rect{0, 0, 1080, 48}));
    // Integer division: 1599 * 2 / 100 = 31, 1599 * 2 / 120 = 26.
    EXPECT_EQ(FPSDisplayLayout::FontSize(1599), 31);
    EXPECT_EQ(RenderStatsLayout::FontSize(1599), 26);
    EXPECT_EQ(RenderStatsLayout::Label(), (Rect{10, 10, 300, 360}));
}

TEST(RenderStatsTest, LinesOnlyForSwitchedOnValidRecorders) {
    RenderStatsSwitches on;
    on.setPassCall = on.drawCall = on.vertices = on.triangles = on.memory = on.GC = true;
    RenderStatsValues values;
    values.setPassCalls = 12;
    values.drawCalls = 34;
    values.vertices = 1234567;
    values.triangles = 4321;
    // One byte short of 4 MB, shown as 3: the division drops the remainder. In the same way
    // 1048575 bytes give 0 MB.
    values.systemMemoryBytes = 3 * 1048576 + 1048575;
    values.gcMemoryBytes = 1048575;
    EXPECT_EQ(RenderStatsLayout::Text(0.02f, on, values),
              "Frame Time: 20.0 ms\n"
              "FPS: 50\n"
              "SetPass Calls: 12\n"
              "Draw Calls: 34\n"
              "Vertices: 1,234,567 K\n"
              "Triangles: 4,321 K\n"
              "System Memory: 3 MB\n"
              "GC Memory: 0 MB\n");

    // Invalid recorders and switched-off statistics leave their lines out.
    values.drawCalls.reset();
    values.gcMemoryBytes.reset();
    on.vertices = false;
    EXPECT_EQ(RenderStatsLayout::Text(0.02f, on, values),
              "Frame Time: 20.0 ms\n"
              "FPS: 50\n"
              "SetPass Calls: 12\n"
              "Triangles: 4,321 K\n"
              "System Memory: 3 MB\n");
    // The first two lines depend on no switch, so they remain when everything is off.
    EXPECT_EQ(RenderStatsLayout::Text(0.02f, RenderStatsSwitches{}, RenderStatsValues{}),
              "Frame Time: 20.0 ms\nFPS: 50\n");
}

TEST(RenderStatsTest, RecordersFollowTheSwitches) {
    RenderStatsSwitches switches;
    switches.drawCall = switches.GC = switches.mainThread = switches.isShowAOA = true;
    using C = StatsCounterCategory;
    const std::vector<StatsRecorderInfo> expected = {
        {"Draw Calls Count", C::Render, 1},
        {"GC Reserved Memory", C::Memory, 1},
        {"Main Thread", C::Internal, 15},
        {"Can Show aoa", C::Internal, 1},
    };
    // Vectors compare element by element, so the order of the recorders is checked along with
    // their contents.
    EXPECT_EQ(RenderStatsLayout::Recorders(switches), expected);
    EXPECT_TRUE(RenderStatsLayout::Recorders(RenderStatsSwitches{}).empty());
}

}  // namespace
}  // namespace tug
