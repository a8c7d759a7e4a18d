// A batch that paints the whole viewport in one opaque rectangle reaches the backend as a fill
// plus what comes after it, and the picture stays exactly what drawing every shape gives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/axis_quad.h"
#include "engine/render/sdl_render_device.h"
#include "engine/render/shape_builder.h"

namespace tug {
namespace {

// Alpha 255 matters here: the default colour of Corners has to be fully opaque for its rectangles
// to count as covers.
constexpr Color32 kTeal{20, 120, 130, 255};

// Vertices of the rectangle x0..x1, y0..y1 in one colour: top-left, top-right, bottom-right,
// bottom-left.
std::vector<Vertex> Corners(float x0, float y0, float x1, float y1, Color32 c = kTeal) {
    // The index lists below rely on this vertex order: 0 and 2 are opposite corners, as are 1 and
    // 3. The last pair of each vertex is its texture coordinate.
    return {
        {{x0, y0}, c, {0, 0}}, {{x1, y0}, c, {1, 0}}, {{x1, y1}, c, {1, 1}}, {{x0, y1}, c, {0, 1}}};
}

TEST(FindLastCover, FindsOnlyAnOpaqueOneColourRectangleOverTheWholeArea) {
    const PixelRect whole{0, 0, 100, 50};
    // Triangles 0-1-2 and 0-2-3 share the diagonal from top-left to bottom-right; the other split
    // shares the one from top-right to bottom-left. Both fill the same rectangle, so both must be
    // recognised.
    const std::vector<int> mainSplit = {0, 1, 2, 0, 2, 3};
    const std::vector<int> otherSplit = {0, 1, 3, 1, 2, 3};
    struct Case {
        const char* what;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        PixelRect area;
        bool covers;
    };
    std::vector<Vertex> oneCornerRed = Corners(0, 0, 100, 50);
    oneCornerRed[2].color = {255, 0, 0, 255};
    std::vector<Vertex> slanted = Corners(-10, -10, 110, 60);
    // The top edge now runs from y = -10 to y = -9. The shape still reaches past every side of the
    // area, so only its slant can be the reason for rejecting it.
    slanted[1].position.y = -9;
    const Case cases[] = {
        {"exactly the area", Corners(0, 0, 100, 50), mainSplit, whole, true},
        {"split along the other diagonal", Corners(0, 0, 100, 50), otherSplit, whole, true},
        {"reaching past every side", Corners(-300, -40, 700, 900), mainSplit, whole, true},
        {"over an inner viewport", Corners(10, 10, 30, 30), mainSplit, {10, 10, 20, 20}, true},
        {"translucent", Corners(0, 0, 100, 50, {20, 120, 130, 254}), mainSplit, whole, false},
        {"one corner of another colour", oneCornerRed, mainSplit, whole, false},
        {"a pixel short on the right", Corners(0, 0, 99, 50), mainSplit, whole, false},
        {"a pixel short at the top", Corners(0, 1, 100, 50), mainSplit, whole, false},
        {"not axis-aligned", slanted, mainSplit, whole, false},
        {"one half twice", Corners(0, 0, 100, 50), {0, 1, 2, 0, 1, 2}, whole, false},
        {"an empty area", Corners(0, 0, 100, 50), mainSplit, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Color32 colour{};
        const std::size_t end = FindLastCover(c.vertices, c.indices, c.area, colour);
        // The result is the index position just past the cover: 6 for a rectangle made of the
        // first two triangles, 0 when there is none.
        EXPECT_EQ(end, c.covers ? 6u : 0u);
        if (c.covers) {
            EXPECT_EQ(colour, c.vertices[0].color);
        }
    }
}

TEST(FindLastCover, TakesTheLastCoverInTheList) {
    // A small triangle, a cover, another small triangle, a second cover, a last triangle.
    std::vector<Vertex> vertices = Corners(0, 0, 100, 50);
    const std::vector<Vertex> second = Corners(-1, -1, 101, 51, {1, 2, 3, 255});
    // The second rectangle's corners become vertices 4 to 7, and the small triangle's become 8 to
    // 10; the index list uses these shifted numbers.
    vertices.insert(vertices.end(), second.begin(), second.end());
    vertices.push_back({{5, 5}, kTeal, {}});
    vertices.push_back({{9, 5}, kTeal, {}});
    vertices.push_back({{5, 9}, kTeal, {}});
    const std::vector<int> indices = {8,  9, 10, 0, 1, 2, 0, 2, 3, 8, 9,
                                      10, 4, 5,  6, 4, 6, 7, 8, 9, 10};
    Color32 colour{};
    // Indices 0-2 are a small triangle, 3-8 the first cover, 9-11 the triangle again, 12-17 the
    // second cover and 18-20 the last triangle. The later cover ends at 18, so only the final
    // three indices would remain to be drawn over the fill.
    EXPECT_EQ(FindLastCover(vertices, indices, {0, 0, 100, 50}, colour), 18u);
    EXPECT_EQ(colour, (Color32{1, 2, 3, 255}));
}

// The same scene drawn through the off-screen device (batched, covers filled) and straight
// through SDL's software renderer, one call per shape.
class CoveredFill : public ::testing::Test {
  protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        // The value is copied into a string because the pointer from getenv need not stay valid
        // once the environment is changed.
        if (const char* display = std::getenv("DISPLAY")) savedDisplay_ = display;
        unsetenv("DISPLAY");
        device_ = SdlRenderDevice::CreateOffscreen(kWidth, kHeight);
        ASSERT_NE(device_, nullptr);
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        // SDL draws untextured geometry with the renderer's draw blend mode, while textured
        // geometry uses the mode of its texture, so both are set to blend.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        const std::uint8_t checker[16] = {255, 0, 0, 255, 0,   255, 0,   255,
                                          0,   0, 0, 255, 255, 255, 255, 255};
        texture_ = device_->CreateTexture(2, 2, checker);
        sdlTexture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 2, 2);
        ASSERT_NE(sdlTexture_, nullptr);
        SDL_SetTextureBlendMode(sdlTexture_, SDL_BLENDMODE_BLEND);
        // The 2 by 2 texture is stretched over a 30 by 30 rectangle, so the filtering shows in the
        // picture and has to agree on both sides for an exact comparison.
        SDL_SetTextureScaleMode(sdlTexture_, SDL_ScaleModeLinear);
        // The pitch is 8 bytes: two pixels of four bytes per row.
        SDL_UpdateTexture(sdlTexture_, nullptr, checker, 8);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, hence the null checks. The texture
        // goes before its renderer, and the renderer before the surface it draws on.
        if (sdlTexture_ != nullptr) SDL_DestroyTexture(sdlTexture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (surface_ != nullptr) SDL_FreeSurface(surface_);
        device_.reset();
        if (savedDisplay_) setenv("DISPLAY", savedDisplay_->c_str(), 1);
    }

    // One shape of the scene: drawn through the device, and straight through SDL.
    void Shape(const std::function<void(ShapeBuilder&)>& build, bool textured = false) {
        // Each shape gets its own batch with indices starting at 0, so any merging of neighbouring
        // shapes happens inside the device.
        GeometryBatch batch;
        ShapeBuilder shapes(batch);
        build(shapes);
        device_->DrawBatch(batch, textured ? texture_ : 0);
        constexpr int stride = static_cast<int>(sizeof(Vertex));
        const Vertex* v = batch.vertices.data();
        // Position, colour and texture coordinate are interleaved in Vertex, so all three pointers
        // advance by the same stride.
        SDL_RenderGeometryRaw(renderer_, textured ? sdlTexture_ : nullptr, &v->position.x, stride,
                              reinterpret_cast<const SDL_Color*>(&v->color), stride, &v->uv.x,
                              stride, static_cast<int>(batch.vertices.size()), batch.indices.data(),
                              static_cast<int>(batch.indices.size()),
                              static_cast<int>(sizeof(int)));
        ++shapes_;
    }
    void Viewport(const PixelRect& rect, Color32 clear) {
        device_->SetViewport(rect);
        device_->Clear(clear.toColor());
        const SDL_Rect clip{rect.x, rect.y, rect.width, rect.height};
        // A clip rectangle limits drawing without moving the origin, so shapes keep their
        // whole-output coordinates. SDL_RenderClear would ignore the clip, which is why the clear
        // is a filled rectangle.
        SDL_RenderSetClipRect(renderer_, &clip);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        // Without blending the clear colour replaces what is there; blending must come back
        // afterwards for translucent untextured shapes.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &clip);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    Image Reference() {
        Image image;
        image.Resize(kWidth, kHeight);
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                             kWidth * 4);
        return image;
    }

    std::unique_ptr<SdlRenderDevice> device_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    TextureId texture_ = 0;
    SDL_Texture* sdlTexture_ = nullptr;
    int shapes_ = 0;

  private:
    // Empty when DISPLAY was not set, in which case TearDown leaves it unset.
    std::optional<std::string> savedDisplay_;
};

TEST_F(CoveredFill, BatchedDrawingGivesThePixelsOfDrawingEveryShape) {
    device_->BeginFrame(Color{0.0f, 0.0f, 1.0f, 1.0f});
    SDL_SetRenderDrawColor(renderer_, 0, 0, 255, 255);
    SDL_RenderClear(renderer_);
    // Whole output: shapes under a background, the background (larger than the output), shapes
    // over it, translucent ones among them, a textured rectangle.
    Shape([](ShapeBuilder& s) { s.Circle({40, 40}, 30, {255, 255, 0, 255}); });
    Shape([](ShapeBuilder& s) { s.Rectangle({-20, -30, 200, 200}, kTeal); });
    Shape([](ShapeBuilder& s) { s.RoundedRectangle({10, 60, 80, 40}, 12, {255, 0, 0, 255}); });
    Shape([](ShapeBuilder& s) { s.Circle({100, 50}, 25, {255, 255, 255, 120}); });
    Shape([](ShapeBuilder& s) { s.Capsule({20, 20}, {140, 100}, 6, {0, 0, 0, 200}); });
    Shape([](ShapeBuilder& s) { s.Rectangle({120, 10, 30, 30}, {255, 255, 255, 255}); }, true);
    // An inner viewport: a cover of it, then a translucent shape crossing its edge.
    Viewport({100, 70, 50, 40}, {10, 10, 10, 255});
    // Spans x 90 to 160 and y 60 to 120, which contains the viewport's 100 to 150 and 70 to 110.
    Shape([](ShapeBuilder& s) { s.Rectangle({90, 60, 70, 60}, {200, 100, 50, 255}); });
    Shape([](ShapeBuilder& s) { s.Circle({110, 80}, 20, {0, 255, 0, 128}); });

    Image drawn;
    ASSERT_TRUE(device_->ReadPixels(drawn));
    device_->EndFrame();
    const Image reference = Reference();
    int differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The counter rises only on a mismatch: the first five are reported one by one, the
            // rest just counted.
            if (drawn.At(x, y) != reference.At(x, y) && differing++ < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " differs";
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // Consecutive shapes of one texture went as one batch each: untextured, textured, and the
    // inner viewport's untextured one.
    EXPECT_EQ(device_->lastFrameStats().drawCalls, 3);
    // Five untextured shapes, one textured and two in the inner viewport make eight, against the
    // three draw calls above.
    EXPECT_EQ(shapes_, 8);
}

}  // namespace
}  // namespace tug
