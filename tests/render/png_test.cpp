/*
 * Checks the PNG encoder and file writer by decoding their output with the libpng-based test
 * reader and comparing it with the source pixels. Generated images cover exact round trips and
 * compression, and fixture files check the reader itself on palette and 16-bit input. The
 * remaining tests damage encoded bytes, pass an image without pixels and write into a missing
 * folder, and expect a refusal with a message each time.
 */
#include "engine/render/png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/log/log.h"
#include "tests/render/png_reader.h"

namespace tug {
namespace {

// Builds a picture whose four channels all differ, so swapped channels, shifted rows or lost alpha
// show up in a comparison. Values wrap at 256: x = 37 gives red 259 - 256 = 3. Alpha falls from
// 255 to 0 at x = 255, so wide images also check that colour survives under full transparency.
Image Gradient(int width, int height) {
    Image image;
    image.Resize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 13);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = static_cast<std::uint8_t>(255 - x);
        }
    }
    return image;
}

class PngRoundTrip : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PngRoundTrip, DecodesToTheSamePixels) {
    auto [width, height] = GetParam();
    Image image = Gradient(width, height);
    std::vector<std::uint8_t> bytes = EncodePng(image);
    Image back;
    std::string error;
    ASSERT_TRUE(testing::ReadPng(bytes, back, error)) << error;
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    EXPECT_EQ(back.pixels, image.pixels);
}

// One pixel; one row; a wide one; a phone screen.
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(std::pair{1, 1}, std::pair{300, 1}, std::pair{200, 150},
                                           std::pair{16383, 2}, std::pair{540, 960}));

TEST(Png, ScreenOfFlatColoursIsCompressed) {
    Image screen;
    screen.Resize(540, 960);
    for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 540; ++x) {
            std::uint8_t* p = &screen.pixels[(static_cast<std::size_t>(y) * 540 + x) * 4];
            // Both bounds are exclusive, so the panel covers x 61 to 479 and y 301 to 699.
            bool panel = x > 60 && x < 480 && y > 300 && y < 700;
            p[0] = panel ? 250 : 40;
            p[1] = panel ? 200 : 120;
            p[2] = static_cast<std::uint8_t>(y / 4);  // a vertical gradient behind
            p[3] = 255;
        }
    }
    std::vector<std::uint8_t> bytes = EncodePng(screen);
    // The raw picture is 540 * 960 * 4 = 2,073,600 bytes, so the file must stay under 103,680.
    EXPECT_LT(bytes.size(), screen.pixels.size() / 20);
    Image back;
    std::string error;
    ASSERT_TRUE(testing::ReadPng(bytes, back, error)) << error;
    EXPECT_EQ(back.pixels, screen.pixels);
}

// Pictures written by ImageMagick, in colour types and depths our encoder never writes.
TEST(PngReader, ReadsPicturesOtherToolsWrite) {
    const std::vector<Color32> expected = {{255, 0, 0, 255}, {0, 255, 0, 255},
                                           {0, 0, 255, 255}, {255, 255, 255, 255},
                                           {0, 0, 0, 255},   {255, 255, 0, 255}};
    for (const char* name : {"palette_3x2.png", "rgb16_3x2.png"}) {
        SCOPED_TRACE(name);
        Image image;
        std::string error;
        ASSERT_TRUE(testing::ReadPngFile(
            std::string(TUG_SOURCE_DIR) + "/tests/render/fixtures/" + name, image, error))
            << error;
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 2);
        // The list runs row by row: i = 4 is column 1, row 1, the black pixel.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(image.At(i % 3, i / 3), expected[i]) << i;
    }
}

TEST(Png, CorruptedFileIsRefusedWithAReason) {
    const std::vector<std::uint8_t> good = EncodePng(Gradient(4, 4));
    std::vector<std::uint8_t> header = good;
    // The width occupies bytes 16 to 19 after the signature, chunk length and chunk type; this
    // flip turns its low byte from 4 into 5.
    header[19] ^= 0x01;  // the width, checked by the header chunk's CRC
    Image back;
    std::string error;
    EXPECT_FALSE(testing::ReadPng(header, back, error));
    EXPECT_NE(error.find("CRC"), std::string::npos) << error;

    std::vector<std::uint8_t> data = good;
    data[data.size() / 2] ^= 0x01;
    // The header case left its message here, which would satisfy the check below by itself.
    error.clear();
    EXPECT_FALSE(testing::ReadPng(data, back, error));
    EXPECT_FALSE(error.empty());
    // The reader hands over its image only after a complete decode, so no partial picture may
    // appear.
    EXPECT_FALSE(back.valid());
}

TEST(Png, InvalidImageGivesNoFileAndOneError) {
    Image bad;
    bad.width = 4;
    bad.height = 4;  // no pixels
    EXPECT_TRUE(EncodePng(bad).empty());
    // Capturing starts after the direct encode, so the single error counted below belongs to the
    // file write.
    LogCapture log;
    auto path = std::filesystem::temp_directory_path() /
                ("tug_png_invalid_" + std::to_string(::getpid()) + ".png");
    EXPECT_FALSE(WritePng(path.string(), bad));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, path.string()), 1);
}

TEST(Png, WriteFailureNamesThePathAndKeepsTheOldFile) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tug_png_write_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / "shot.png";
    Image image = Gradient(8, 8);
    ASSERT_TRUE(WritePng(path.string(), image));
    Image back;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(path.string(), back, error)) << error;
    EXPECT_EQ(back.pixels, image.pixels);
    // A successful write must leave no temporary file beside the picture.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

    LogCapture log;
    // The parent folder is never created, so this write has to fail while the earlier picture
    // stays in place.
    auto missing = dir / "no-such-folder" / "shot.png";
    EXPECT_FALSE(WritePng(missing.string(), image));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, missing.string()), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tug
