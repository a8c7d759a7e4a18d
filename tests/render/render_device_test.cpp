/*
 * Exercises the behaviour that render devices share above their backends: batching, statistics,
 * viewports, textures, screenshots, read-back and text. Most tests drive a small null device
 * through BeginFrame, draws and EndFrame, then read the statistics of the finished frame or the
 * captured log. A second device counts backend calls, to show which work is skipped when no
 * picture is due. The last tests cover what builds up over many frames: cached strings, open fonts
 * and heap allocations.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/log/log.h"
#include "engine/render/null_render_device.h"
#include "engine/render/shape_builder.h"
#include "engine/render/text_cache.h"
#include "tests/render/alloc_counter.h"
#include "tests/render/png_reader.h"

namespace tug {
namespace {

constexpr Color32 kWhite{255, 255, 255, 255};

// GoogleTest constructs the fixture anew for each test, so texture counts, read-back counts and
// cached text start from zero every time. The output is 200 x 100 pixels.
class NullDevice : public ::testing::Test {
  protected:
    NullDevice() : device(200, 100) {}

    /// One quad of two triangles drawn with `texture`.
    void Quad(TextureId texture, float x = 0.0f) {
        // The batch lives only for this call, yet neighbouring quads can still end up in one draw
        // call. Each quad adds 4 vertices and 2 triangles to the statistics, the numbers the tests
        // below multiply up.
        GeometryBatch batch;
        ShapeBuilder(batch).Rectangle({x, 0, 10, 10}, kWhite);
        device.DrawBatch(batch, texture);
    }

    NullRenderDevice device;
};

TEST_F(NullDevice, ConsecutiveDrawsWithTheSameTextureShareOneDrawCall) {
    TextureId a = device.CreateTexture(4, 4, nullptr);
    TextureId b = device.CreateTexture(4, 4, nullptr);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(a, b);
    struct Case {
        const char* name;
        std::vector<TextureId> textures;
        int drawCalls;
    };
    // A draw call covers a run of equal textures, not all uses of a texture: a, a, b, b, a makes
    // three runs, because the last quad cannot join the first two without changing the drawing
    // order.
    const std::vector<Case> cases = {
        {"untextured run", {0, 0, 0}, 1},
        {"texture in between", {0, a, 0}, 3},
        {"runs of two textures", {a, a, b, b, a}, 3},
        {"one texture throughout", {b, b, b, b}, 1},
        {"nothing drawn", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.BeginFrame(Color::black());
        for (TextureId t : c.textures) Quad(t);
        device.EndFrame();
        const int n = static_cast<int>(c.textures.size());
        // The fields are draw calls, vertices and triangles. The five quads of the two-texture
        // case give 3, 20 and 10.
        EXPECT_EQ(device.lastFrameStats(), (RenderStats{c.drawCalls, 4 * n, 2 * n}));
    }
}

TEST_F(NullDevice, ViewportChangesAndClearsEndTheBatch) {
    device.BeginFrame(Color::black());
    Quad(0);
    device.SetViewport({0, 0, 100, 100});
    Quad(0);
    Quad(0);
    device.Clear(Color::white());
    Quad(0);
    device.EndFrame();
    // The batches are the quad before the viewport change, the two quads after it, and the one
    // after the clear. Merging affects only the calls: four quads still count 8 triangles.
    EXPECT_EQ(device.lastFrameStats().drawCalls, 3);
    EXPECT_EQ(device.lastFrameStats().triangles, 8);

    // Draws clipped away by an empty viewport are not counted; the next frame starts whole.
    device.BeginFrame(Color::black());
    // This rectangle lies wholly outside the 200 x 100 output, so clipping leaves it no width.
    device.SetViewport({300, 300, 10, 10});
    EXPECT_EQ(device.viewport().width, 0);
    Quad(0);
    device.EndFrame();
    EXPECT_EQ(device.lastFrameStats(), RenderStats{});
    device.BeginFrame(Color::black());
    // BeginFrame has to restore the full viewport, or the empty one set above would swallow this
    // frame's draws too.
    EXPECT_EQ(device.viewport(), (PixelRect{0, 0, 200, 100}));
    device.EndFrame();
}

TEST_F(NullDevice, StatsRestartEachFrameAndCountTheFrameInProgress) {
    device.BeginFrame(Color::black());
    Quad(0);
    Quad(0);
    device.EndFrame();
    device.BeginFrame(Color::black());
    // Once a frame has begun, stats() describes the new frame, while lastFrameStats() keeps the
    // finished one until the next EndFrame.
    EXPECT_EQ(device.stats(), RenderStats{});
    EXPECT_EQ(device.lastFrameStats(), (RenderStats{1, 8, 4}));
    Quad(0);
    device.EndFrame();
    EXPECT_EQ(device.lastFrameStats(), (RenderStats{1, 4, 2}));
    EXPECT_EQ(device.presentedFrames(), 2);
}

TEST_F(NullDevice, MisuseIsDroppedWithOneErrorEach) {
    LogCapture log;
    Quad(0);  // outside a frame
    Quad(0);
    // Two stray draws give one message, so a mistake repeated every frame cannot flood the log.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "outside a frame; call BeginFrame first"), 1);

    device.BeginFrame(Color::black());
    const Vertex v[3] = {};
    // With three vertices the highest valid index is 2. The other list uses valid indices, but its
    // length of 4 is not a multiple of three.
    const int outOfRange[3] = {0, 1, 3};
    const int notTriangles[4] = {0, 1, 2, 0};
    device.DrawGeometry(v, outOfRange);
    device.DrawGeometry(v, notTriangles);
    device.DrawGeometry(v, outOfRange);
    // Three bad calls of two kinds share a single error.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "DrawGeometry dropped"), 1);

    // An unknown texture draws untextured, joining the untextured batch.
    Quad(0);
    Quad(999);
    Quad(999);
    device.EndFrame();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "unknown texture 999"), 1);
    // Three quads in one call: the rejected geometry left nothing behind, and the two quads with
    // the unknown texture merged with the plain one.
    EXPECT_EQ(device.lastFrameStats(), (RenderStats{1, 12, 6}));
}

TEST_F(NullDevice, TexturesAreCheckedAndDestroyedTexturesFlushFirst) {
    LogCapture log;
    // Id 0 means failure here and "no texture" in draw calls, so a refused texture can never be
    // mistaken for a real one.
    EXPECT_EQ(device.CreateTexture(0, 4, nullptr), 0u);
    EXPECT_EQ(device.CreateTexture(4, 20000, nullptr), 0u);
    // Unlike repeated drawing mistakes, each refused creation is reported.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "cannot create a"), 2);

    TextureId t = device.CreateTexture(2, 3, nullptr);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(device.TextureSize(t, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    const std::uint8_t pixels[2 * 3 * 4] = {};
    EXPECT_TRUE(device.UpdateTexture(t, pixels));

    // Queued triangles that use a texture are drawn before it goes.
    device.BeginFrame(Color::black());
    Quad(t);
    device.DestroyTexture(t);
    // The frame is still open, so this call can only come from the destruction flushing the queue.
    // Without that flush, the queued quad would refer to a texture that no longer exists.
    EXPECT_EQ(device.stats().drawCalls, 1);
    EXPECT_FALSE(device.TextureSize(t, w, h));
    EXPECT_FALSE(device.UpdateTexture(t, pixels));
    device.EndFrame();
    EXPECT_EQ(device.textureCount(), 0);
}

TEST_F(NullDevice, ReadPixelsGivesTheClearColourInsideAFrameOnly) {
    LogCapture log;
    Image image;
    EXPECT_FALSE(device.ReadPixels(image));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "ReadPixels outside a frame"), 1);

    // The null device draws no shapes; its picture is the colour given to BeginFrame, spread over
    // the whole output. Opposite corners are checked below to show that it fills the full size.
    device.BeginFrame(Color{0.0f, 0.0f, 1.0f, 1.0f});
    device.SetViewport({0, 0, 10, 10});
    device.Clear(Color::white());  // a viewport clear does not change the null picture
    ASSERT_TRUE(device.ReadPixels(image));
    device.EndFrame();
    EXPECT_EQ(image.width, 200);
    EXPECT_EQ(image.height, 100);
    EXPECT_EQ(image.At(0, 0), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(image.At(199, 99), (Color32{0, 0, 255, 255}));
}

TEST_F(NullDevice, BetweenFramesTheKeptLastFrameIsRead) {
    LogCapture log;
    device.SetKeepLastFrame(true);
    Image image;
    // Keeping the last frame is already switched on, but there is no frame to keep until one has
    // ended.
    EXPECT_FALSE(device.ReadPixels(image));  // nothing presented yet
    device.BeginFrame(Color{0.0f, 1.0f, 0.0f, 1.0f});
    device.EndFrame();
    ASSERT_TRUE(device.ReadPixels(image));
    EXPECT_EQ(image.At(10, 10), (Color32{0, 255, 0, 255}));
    device.SetKeepLastFrame(false);
    EXPECT_FALSE(device.ReadPixels(image));
    // Both failed reads are captured, but only one error may name the setting.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "SetKeepLastFrame"), 1);
}

TEST_F(NullDevice, RequestedScreenshotIsWrittenAtTheEndOfTheNextFrame) {
    auto path = std::filesystem::temp_directory_path() /
                ("tug_null_shot_" + std::to_string(::getpid()) + ".png");
    // A file left under the same name would defeat the check that nothing is written before
    // EndFrame.
    std::filesystem::remove(path);
    device.RequestScreenshot(path.string());
    device.BeginFrame(Color{1.0f, 0.0f, 0.0f, 1.0f});
    Quad(0);
    EXPECT_FALSE(std::filesystem::exists(path));
    device.EndFrame();
    Image image;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(path.string(), image, error)) << error;
    EXPECT_EQ(image.At(100, 50), (Color32{255, 0, 0, 255}));
    std::filesystem::remove(path);
}

TEST_F(NullDevice, ScreenshotsReadBackOnlyTheFramesTheyAreRequestedFor) {
    // The same name gives the same path throughout the process, so the loop below can rebuild the
    // paths it has to delete.
    auto shot = [](const char* name) {
        return (std::filesystem::temp_directory_path() /
                ("tug_null_" + std::string(name) + "_" + std::to_string(::getpid()) + ".png"))
            .string();
    };
    for (int i = 0; i < 3; ++i) {
        device.BeginFrame(Color::black());
        Quad(0);
        device.EndFrame();
    }
    EXPECT_EQ(device.readBacks(), 0);
    // Two pictures of one frame share its read-back.
    device.RequestScreenshot(shot("a"));
    device.RequestScreenshot(shot("b"));
    device.BeginFrame(Color::black());
    device.EndFrame();
    // A second frame with no request shows that the first one used up both requests; the count
    // stays at 1.
    device.BeginFrame(Color::black());
    device.EndFrame();
    EXPECT_EQ(device.readBacks(), 1);
    for (const char* name : {"a", "b"}) {
        // remove() returns false when there was no file, so the cleanup also proves that both
        // pictures were saved.
        EXPECT_TRUE(std::filesystem::remove(shot(name))) << name;
    }
    // Keeping the last frame costs one read-back per frame, as documented.
    device.SetKeepLastFrame(true);
    device.BeginFrame(Color::black());
    device.EndFrame();
    device.BeginFrame(Color::black());
    device.EndFrame();
    // One read-back for the shared screenshots plus one for each of the two kept frames.
    EXPECT_EQ(device.readBacks(), 3);
}

TEST_F(NullDevice, AScreenshotThatCannotBeSavedIsReportedOnce) {
    LogCapture log;
    const std::string path = "/nonexistent-folder-for-tug/shot.png";
    device.RequestScreenshot(path);
    device.BeginFrame(Color::black());
    device.EndFrame();
    EXPECT_EQ(device.TakeScreenshotError(), "cannot save the screenshot " + path);
    // Taking the error also clears it, so a caller that polls reports each failure once.
    EXPECT_EQ(device.TakeScreenshotError(), "");
    EXPECT_GE(log.CountContaining(LogLevel::Error, path), 1);
}

// Counts what reaches the backend.
class CountingDevice final : public RenderDevice {
  public:
    // The release belongs in this destructor: once the base destructor runs, virtual calls no
    // longer reach the overrides of this class.
    ~CountingDevice() override { ReleaseAll(); }
    const char* name() const override { return "counting"; }
    int width() const override { return 64; }
    int height() const override { return 64; }
    int clears = 0, viewports = 0, draws = 0, reads = 0, presents = 0;

  protected:
    void BackendClear(const PixelRect&, Color32) override { ++clears; }
    void BackendSetViewport(const PixelRect&) override { ++viewports; }
    void BackendDraw(std::span<const Vertex>, std::span<const int>, TextureId) override { ++draws; }
    void BackendPresent() override { ++presents; }
    // The picture must have the size the device reports, and returning true lets the requested
    // screenshot be written.
    bool BackendReadPixels(Image& out) override {
        ++reads;
        out.Resize(64, 64);
        return true;
    }
    bool BackendCreateTexture(TextureId, int, int, const std::uint8_t*) override { return true; }
    bool BackendUpdateTexture(TextureId, const std::uint8_t*) override { return true; }
    void BackendDestroyTexture(TextureId) override {}
};

TEST(DrawOnlyDuePictures, FramesWithoutADuePictureNeverReachTheBackend) {
    CountingDevice device;
    device.SetDrawOnlyDuePictures(true);
    GeometryBatch batch;
    ShapeBuilder(batch).Rectangle({0, 0, 10, 10}, kWhite);
    // Each frame makes every kind of request that could reach the backend: a viewport, a clear and
    // a draw, besides the clear at the start of the frame.
    auto frame = [&] {
        device.BeginFrame(Color::black());
        device.SetViewport({0, 0, 32, 32});
        device.Clear(Color::white());
        device.DrawBatch(batch);
        device.EndFrame();
    };
    for (int i = 0; i < 5; ++i) frame();
    // The counters only go up, so a zero sum means that each of them is zero.
    EXPECT_EQ(device.clears + device.viewports + device.draws + device.reads, 0);
    EXPECT_EQ(device.presents, 5);
    // Skipped frames are still presented and counted, so statistics do not depend on whether a
    // picture was due.
    EXPECT_EQ(device.lastFrameStats().drawCalls, 1);

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tug_due_" + std::to_string(::getpid()) + ".png"))
                                 .string();
    device.RequestScreenshot(path);
    frame();
    // The request covers only the first of these two frames. The second is skipped again, which is
    // why one draw and one read are expected.
    frame();
    EXPECT_EQ(device.draws, 1);
    EXPECT_EQ(device.clears, 2);  // the frame's own and the viewport's
    EXPECT_EQ(device.reads, 1);
    EXPECT_TRUE(std::filesystem::remove(path));
}

TEST_F(NullDevice, TextIsMeasuredByTheFontAndCachedPerStringSizeAndStyle) {
    Vector2 hello = device.MeasureText("Hello", 20);
    ASSERT_GT(hello.x, 20.0f);
    ASSERT_GT(hello.y, 15.0f);
    // Doubling the size need not double the width exactly, so the test asks for 1.8 times.
    EXPECT_GT(device.MeasureText("Hello", 40).x, 1.8f * hello.x);
    EXPECT_GT(device.MeasureText("Hello", 20, FontStyle::Bold).x, hello.x);
    Vector2 twoLines = device.MeasureText("Hello\nHi", 20);
    // The widest line sets the width of a multi-line text; the shorter second line adds only
    // height.
    EXPECT_FLOAT_EQ(twoLines.x, hello.x);
    EXPECT_GT(twoLines.y, 1.8f * hello.y);
    EXPECT_EQ(device.MeasureText("", 20), Vector2{});

    for (int frame = 0; frame < 3; ++frame) {
        device.BeginFrame(Color::black());
        device.DrawText("Score 10", {5, 5}, 20, Color::white());
        device.DrawText("Score 10", {5, 40}, 20, Color::white());
        device.DrawText("Score 10", {5, 80}, 24, Color::white(), FontStyle::Bold);
        device.DrawText("", {5, 80}, 24, Color::white());
        device.EndFrame();
    }
    // The entries are the string at size 20 and the bold one at size 24. Position is not part of
    // the key, three frames add nothing new, and neither the empty string nor the measuring above
    // leaves an entry.
    EXPECT_EQ(device.cachedTextCount(), 2);
    EXPECT_EQ(device.textureCount(), 2);
    // The two draws of the same string share its texture, hence one batch.
    EXPECT_EQ(device.lastFrameStats(), (RenderStats{2, 12, 6}));
}

TEST_F(NullDevice, TextNotDrawnForAWhileIsFreed) {
    device.BeginFrame(Color::black());
    device.DrawText("Level 1", {0, 0}, 30, Color::white());
    device.EndFrame();
    ASSERT_EQ(device.cachedTextCount(), 1);
    // Drawing another string keeps the cache in use while the first one ages. The test fixes no
    // exact lifetime, only that 700 frames are enough to free the old string and its texture.
    for (int frame = 0; frame < 700; ++frame) {
        device.BeginFrame(Color::black());
        device.DrawText("Level 2", {0, 0}, 30, Color::white());
        device.EndFrame();
    }
    EXPECT_EQ(device.cachedTextCount(), 1);
    EXPECT_EQ(device.textureCount(), 1);
}

TEST_F(NullDevice, FontsOfSizesNoLongerUsedAreClosed) {
    // Each screen scales its text to its own pixel sizes; the fonts opened for them must not
    // pile up over a long run, while strings already rendered keep their textures.
    TextCache cache(device);
    const Vector2 at12 = cache.Measure("Level", 12, FontStyle::Regular);
    std::int64_t frame = 0;
    // Twice as many sizes as the cache may hold fonts for, so the limit is reached halfway and
    // older fonts must close from then on. The check runs after every size because the limit must
    // hold throughout, not just at the end.
    for (int size = 10; size < 10 + 2 * TextCache::kMaxFonts; ++size) {
        ASSERT_NE(cache.Get("Level", size, FontStyle::Regular, ++frame), nullptr) << size;
        EXPECT_LE(cache.fontCount(), TextCache::kMaxFonts) << size;
    }
    // Long after, only a string still drawn is kept; it needs no font, so every font is closed.
    frame += 1000;
    ASSERT_NE(cache.Get("Level", 30, FontStyle::Regular, frame), nullptr);
    cache.Evict(frame + 1);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.fontCount(), 0);
    // A closed size opens again when a new string needs it, and measures as before.
    EXPECT_NE(cache.Get("Again", 12, FontStyle::Regular, frame + 2), nullptr);
    // Measuring uses the size 12 font that the new string has just opened, so the count stays at
    // one.
    EXPECT_EQ(cache.Measure("Level", 12, FontStyle::Regular), at12);
    EXPECT_EQ(cache.fontCount(), 1);
}

TEST_F(NullDevice, AWarmedUpFrameAllocatesNothing) {
    // The batch lives outside the frame function so that its storage can be reused; a new batch
    // per frame would allocate each time.
    GeometryBatch batch;
    auto frame = [&](int n) {
        device.BeginFrame(Color::black());
        batch.Clear();
        ShapeBuilder shapes(batch);
        for (int i = 0; i < n; ++i) {
            shapes.SetTransform(Affine2::TRS({i * 3.0f, 50}, i * 10.0f, {1, 1}));
            shapes.RoundedRectangle({-10, -10, 20, 20}, 4, kWhite);
            const Vector2 line[] = {{0, 0}, {30, 5}, {60, 0}};
            shapes.Polyline(line, 2, kWhite);
            shapes.Capsule({0, 0}, {0, 20}, 5, kWhite);
        }
        device.DrawBatch(batch);
        device.DrawText("FPS: 60", {0, 0}, 16, Color::white());
        device.EndFrame();
    };
    frame(50);
    frame(50);
    // Counting starts only after two full-size frames have grown the buffers and rendered the
    // text. The smaller frame of 20 shapes must not allocate either, so a drop in load may not
    // cause buffers to be rebuilt.
    testing::AllocationCounter counter;
    frame(50);
    frame(20);
    EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace tug
