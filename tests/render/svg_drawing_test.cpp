// Drawings from SVG files: rasterised at the pixels a sprite covers, kept while that size is
// asked for, rasterised again when the screen changes size, and clear errors for bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/template.h"
#include "engine/render/svg_drawing.h"
#include "tests/render/render_world.h"

namespace tug {
namespace {

using testing::RenderWorld;

// Red on the left half, blue on the right: shows how the picture is stretched.
constexpr const char* kHalves =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2 1" width="20" height="10">)"
    R"(<rect x="0" y="0" width="1" height="1" fill="#FF0000"/>)"
    R"(<rect x="1" y="0" width="1" height="1" fill="#0000FF"/></svg>)";

class DrawingWorld : public RenderWorld {
  protected:
    // The art folder has to exist before Write is called, because std::ofstream creates no
    // folders. The base class has already built the world by now, so the content root and the
    // camera can be set here for every test.
    DrawingWorld() {
        std::filesystem::create_directories(root / "art");
        Write("art/halves.svg", kHalves);
        world.SetContentRoot(root);
        MakeCamera();
    }
    // Each test builds its own fixture on the same path, so the folder is emptied here and files
    // written by one test cannot be found by the next.
    ~DrawingWorld() override { std::filesystem::remove_all(root); }

    void Write(const std::string& file, const std::string& text) {
        std::ofstream(root / file) << text;
    }

    // The process id keeps test programs running at the same time out of each other's files.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("tug_drawing_content_" + std::to_string(::getpid()));
};

TEST(SvgRasterSide, RoundsUpToCoarseStepsWithinLimits) {
    // Sizes that fit a step stay as they are (192, 384), others go up: 100 becomes 104 and 300
    // becomes 320. Nothing covered still gives a side of 1, and 9000 stops at the limit of 2048.
    const struct {
        float pixels;
        int side;
    } cases[] = {{0.0f, 1},     {0.4f, 1},     {3.0f, 4},       {100.0f, 104},  {192.0f, 192},
                 {300.0f, 320}, {384.0f, 384}, {1000.0f, 1024}, {9000.0f, 2048}};
    for (const auto& c : cases) {
        EXPECT_EQ(SvgDrawing::RasterSide(c.pixels), c.side) << c.pixels;
        // A raster may not be smaller than the pixels it covers, except past the limit: for 9000
        // the bound is min(9000, 2048) = 2048.
        EXPECT_GE(SvgDrawing::RasterSide(c.pixels), std::min(c.pixels, 2048.0f));
    }
}

TEST_F(DrawingWorld, ASpriteIsRasterisedAtItsScreenSizeAndAgainWhenTheScreenChanges) {
    std::string error;
    // The path has no extension, yet it must find art/halves.svg.
    auto sprite = Sprite::Resolve("art/halves", error);
    ASSERT_NE(sprite, nullptr) << error;
    ASSERT_EQ(sprite->shape, SpriteShape::Drawing);
    EXPECT_EQ(sprite->nativeSize(), (Vector2{1.0f, 1.0f}));
    SpriteRenderer* r = MakeSprite("sign", sprite);
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = {2.0f, 1.0f};

    // A failed ASSERT leaves only this lambda, not the test, and w and h then keep their earlier
    // values.
    auto rasterSize = [&](int& w, int& h) {
        Frame();
        ASSERT_EQ(device.draws().size(), 1u);
        ASSERT_NE(device.draws()[0].texture, 0u);
        ASSERT_TRUE(device.TextureSize(device.draws()[0].texture, w, h));
    };
    int w = 0, h = 0;
    rasterSize(w, h);
    EXPECT_EQ(w, 384);  // 2 x 192 pixels per unit: the file's own 20 x 10 does not matter
    EXPECT_EQ(h, 192);
    Frame();
    Frame();
    EXPECT_EQ(sprite->drawing->rasterCount(), 1) << "a size once rasterised is kept";

    // Half the height over the same 10 world units gives 96 pixels per unit, so the 2 x 1 sprite
    // now covers 192 x 96. Screen and device are changed together so that they agree on the size.
    Screen::SetSize(540, 960);
    device.Resize(540, 960);
    rasterSize(w, h);
    EXPECT_EQ(w, 192);
    EXPECT_EQ(h, 96);
    EXPECT_EQ(sprite->drawing->rasterCount(), 2);

    // Stretched to the size asked for, each half where the file puts it.
    auto picture = sprite->drawing->Raster(100.0f, 20.0f);
    ASSERT_NE(picture, nullptr);
    // Each side is rounded by itself: 100 goes up to 104 while 20 stays.
    EXPECT_EQ(picture->width, 104);
    EXPECT_EQ(picture->height, 20);
    // The colours meet at x = 52, so columns 5 and 98 lie well clear of any blending there.
    EXPECT_EQ(picture->At(5, 10), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(picture->At(98, 10), (Color32{0, 0, 255, 255}));
    // Half red and half blue average 127.5 in each of the two channels; the margin of 3 allows for
    // rounding and the seam.
    const Color32 mean = sprite->drawing->MeanColour();
    EXPECT_NEAR(mean.r, 128, 3);
    EXPECT_NEAR(mean.b, 128, 3);
    EXPECT_EQ(mean.g, 0);
}

TEST_F(DrawingWorld, BadDrawingsAreReportedWithTheirFile) {
    Write("art/plain.svg", "just words");
    // Width and height alone are not enough: without a viewBox the drawing is refused.
    Write("art/unsized.svg", R"(<svg width="10" height="10"><rect width="5" height="5"/></svg>)");
    const struct {
        const char* path;
        const char* says;
    } cases[] = {{"art/missing.svg", "cannot open the drawing"},
                 {"art/plain.svg", "no <svg> tag"},
                 {"art/unsized.svg", "has no viewBox"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Sprite::Resolve(c.path, error), nullptr) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Only the file name is looked for, so the message is free to print the folder in another
        // form.
        EXPECT_NE(error.find(std::filesystem::path(c.path).filename().string()), std::string::npos)
            << error;
    }
    // In a template the sprite field names the object and the field.
    try {
        (void)Template::Parse(
            R"({"name": "L", "components": [{"type": "SpriteRenderer",
                "sprite": {"drawing": "art/unsized"}}]})",
            "bad_drawing.json");
        ADD_FAILURE() << "a bad drawing loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("has no viewBox"), std::string::npos) << e.what();
        // The message has to carry both the cause found in the drawing and the source name handed
        // to Parse.
        EXPECT_NE(std::string(e.what()).find("bad_drawing.json"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace tug
