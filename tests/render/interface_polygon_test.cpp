// Interface images drawn with a polygon sprite: the points are fractions of the image's
// rectangle, and a concave outline covers its own area, not the hull of its points.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/template.h"
#include "engine/render/sprite.h"
#include "tests/render/recording_device.h"
#include "tests/ui/ui_fixture.h"

namespace tug {
namespace {

using testing::RecordingDevice;
using testing::UIWorldTest;

float ShoelaceArea(const std::vector<Vector2>& points) {
    float twice = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 a = points[i];
        const Vector2 b = points[(i + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return 0.5f * std::fabs(twice);
}

struct OutlineCase {
    const char* name;
    std::vector<Vector2> points;
};

class InterfacePolygon : public UIWorldTest, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(InterfacePolygon, CoversItsOwnAreaInsideItsRectangle) {
    const std::vector<Vector2>& points = GetParam().points;
    Canvas* canvas = MakeCanvas();
    UI::Image* image = MakeImage(canvas->transform(), "Shape", {0, 0}, {300, 200});
    image->sprite = Sprite::Polygon(points);
    world.StepFrames(1);
    RecordingDevice device(1080, 1920);
    device.BeginFrame(Color::black());
    ui->Draw(device);
    device.EndFrame();
    // The 1080 x 1920 reference is the screen: one canvas unit is one pixel.
    EXPECT_NEAR(device.DrawnArea(), ShoelaceArea(points) * 300.0f * 200.0f, 1.0f);
    const Rect bounds = device.DrawnBounds();  // x0, y0, x1, y1
    EXPECT_GE(bounds.x, 540.0f - 150.0f - 0.5f);
    EXPECT_LE(bounds.width, 540.0f + 150.0f + 0.5f);
    EXPECT_GE(bounds.y, 960.0f - 100.0f - 0.5f);
    EXPECT_LE(bounds.height, 960.0f + 100.0f + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, InterfacePolygon,
    ::testing::Values(OutlineCase{"triangle", {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}}},
                      // Trousers: two legs under a waist, the notch between them below the middle.
                      OutlineCase{"trousers",
                                  {{-0.28f, 0.3f},
                                   {0.28f, 0.3f},
                                   {0.31f, -0.41f},
                                   {0.04f, -0.41f},
                                   {0.0f, 0.01f},
                                   {-0.04f, -0.41f},
                                   {-0.31f, -0.41f}}},
                      // A five-pointed star, clockwise from the top.
                      OutlineCase{"star",
                                  {{0.0f, 0.5f},
                                   {0.12f, 0.16f},
                                   {0.48f, 0.15f},
                                   {0.19f, -0.06f},
                                   {0.29f, -0.4f},
                                   {0.0f, -0.19f},
                                   {-0.29f, -0.4f},
                                   {-0.19f, -0.06f},
                                   {-0.48f, 0.15f},
                                   {-0.12f, 0.16f}}}),
    [](const ::testing::TestParamInfo<OutlineCase>& p) { return p.param.name; });

/// Every level-list icon draws inside its own frame (the list's items sit side by side).
TEST_F(UIWorldTest, LevelIconsDrawInsideTheirFrame) {
    RegisterUITypes();
    Canvas* canvas = MakeCanvas();
    const std::filesystem::path folder =
        std::filesystem::path(TUG_SOURCE_DIR) / "content" / "icons";
    int icons = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        auto icon = Template::Parse(text.str(), entry.path().filename().string());
        ASSERT_TRUE(icon) << entry.path();
        GameObject* root = Instantiate(*icon, canvas->transform());
        world.StepFrames(1);
        const Vector2 size = static_cast<RectTransform*>(root->transform())->sizeDelta;
        RecordingDevice device(1080, 1920);
        device.BeginFrame(Color::black());
        ui->Draw(device);
        device.EndFrame();
        const Rect drawn = device.DrawnBounds();  // x0, y0, x1, y1
        EXPECT_GT(device.DrawnArea(), 0.0f) << entry.path().filename();
        const float slack = 0.5f;
        EXPECT_GE(drawn.x, 540.0f - size.x / 2 - slack) << entry.path().filename();
        EXPECT_LE(drawn.width, 540.0f + size.x / 2 + slack) << entry.path().filename();
        EXPECT_GE(drawn.y, 960.0f - size.y / 2 - slack) << entry.path().filename();
        EXPECT_LE(drawn.height, 960.0f + size.y / 2 + slack) << entry.path().filename();
        DestroyImmediate(root);
        ++icons;
    }
    EXPECT_GT(icons, 0);
}

}  // namespace
}  // namespace tug
