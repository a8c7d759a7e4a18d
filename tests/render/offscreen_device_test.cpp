// The off-screen device: real pictures drawn by SDL's software renderer into memory, with no
// display, and drawn only for the frames whose picture is due when asked to.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "engine/log/log.h"
#include "engine/render/sdl_render_device.h"
#include "tests/render/known_scene.h"
#include "tests/render/png_reader.h"

namespace tug {
namespace {

class OffscreenDevice : public ::testing::Test {
  protected:
    // Headless runs have no display: the device must not need one.
    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY")) savedDisplay_ = display;
        unsetenv("DISPLAY");
        device = SdlRenderDevice::CreateOffscreen(540, 960);
        ASSERT_NE(device, nullptr);
        checker = testing::CheckerTexture(*device);
        ASSERT_NE(checker, 0u);
    }
    void TearDown() override {
        device.reset();
        if (savedDisplay_) setenv("DISPLAY", savedDisplay_->c_str(), 1);
    }

    std::string ShotPath(const std::string& name) const {
        return (std::filesystem::temp_directory_path() /
                ("tug_offscreen_" + name + "_" + std::to_string(::getpid()) + ".png"))
            .string();
    }

    std::unique_ptr<SdlRenderDevice> device;
    TextureId checker = 0;
    GeometryBatch batch;

  private:
    std::optional<std::string> savedDisplay_;
};

TEST_F(OffscreenDevice, DrawsTheKnownSceneWithoutADisplay) {
    EXPECT_STREQ(device->name(), "offscreen");
    EXPECT_EQ(device->width(), 540);
    EXPECT_EQ(device->height(), 960);
    testing::DrawKnownScene(*device, checker, batch);
    Image image;
    ASSERT_TRUE(device->ReadPixels(image));
    device->EndFrame();
    testing::ExpectKnownScene(image, device->MeasureText("Tug", 48, FontStyle::Bold));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the off-screen device started SDL's video";
}

TEST_F(OffscreenDevice, DrawsOnlyTheFramesWhosePictureIsDue) {
    LogCapture log;
    device->SetDrawOnlyDuePictures(true);
    // A frame nobody asked a picture of is counted as usual but not drawn.
    testing::DrawKnownScene(*device, checker, batch);
    EXPECT_FALSE(device->frameDrawn());
    Image image;
    EXPECT_FALSE(device->ReadPixels(image));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "not drawn"), 1);
    device->EndFrame();
    const RenderStats skipped = device->lastFrameStats();
    EXPECT_EQ(skipped.drawCalls, 3);

    // A screenshot asked for between frames makes the next frame drawn and saved.
    const std::string path = ShotPath("due");
    device->RequestScreenshot(path);
    testing::DrawKnownScene(*device, checker, batch);
    EXPECT_TRUE(device->frameDrawn());
    device->EndFrame();
    EXPECT_EQ(device->lastFrameStats(), skipped);
    EXPECT_EQ(device->readBacks(), 1);
    Image saved;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(path, saved, error)) << error;
    std::filesystem::remove(path);
    testing::ExpectKnownScene(saved, device->MeasureText("Tug", 48, FontStyle::Bold));

    // Asked for inside a frame that is not drawn, the picture is the next frame's.
    testing::DrawKnownScene(*device, checker, batch);
    EXPECT_FALSE(device->frameDrawn());
    device->RequestScreenshot(path);
    device->EndFrame();
    EXPECT_FALSE(std::filesystem::exists(path));
    testing::DrawKnownScene(*device, checker, batch);
    device->EndFrame();
    ASSERT_TRUE(testing::ReadPngFile(path, saved, error)) << error;
    std::filesystem::remove(path);
    testing::ExpectKnownScene(saved, device->MeasureText("Tug", 48, FontStyle::Bold));
    EXPECT_EQ(device->readBacks(), 2);
    EXPECT_TRUE(device->TakeScreenshotError().empty());
}

}  // namespace
}  // namespace tug
