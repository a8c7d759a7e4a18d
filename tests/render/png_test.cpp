/*
 * Tests the PNG encoder by decoding its output with the strict test reader and comparing pixels,
 * and tests file writing through the results, the files on disk and the captured log. The reader
 * calls the engine's own Crc32 and Adler32, so a round trip alone could not expose a wrong
 * checksum; separate tests pin both functions to known values.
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

// Gives each channel its own formula, so swapped channels, swapped axes or shifted rows change the
// pixels. Values wrap at 256: x = 37 gives red 259 - 256 = 3.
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

TEST(Checksums, MatchTheirPublishedCheckValues) {
    const char* text = "123456789";
    auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    EXPECT_EQ(Crc32(bytes, 9), 0xCBF43926u);
    EXPECT_EQ(Adler32(bytes, 9), 0x091E01DEu);
    // Continuing a running sum gives the same result as one pass.
    EXPECT_EQ(Crc32(bytes + 4, 5, Crc32(bytes, 4)), 0xCBF43926u);
    EXPECT_EQ(Adler32(bytes + 4, 5, Adler32(bytes, 4)), 0x091E01DEu);
}

TEST(Checksums, Adler32StaysExactOverLongRuns) {
    // Long runs of 0xFF overflow a sum that is not reduced often enough.
    std::vector<std::uint8_t> ones(100000, 0xFF);
    // The reference sum reduces after every byte, so it cannot overflow, and starts from 1 and 0
    // as Adler-32 does.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t v : ones) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Adler32(ones.data(), ones.size()), (b << 16) | a);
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

// One pixel; one row; and images whose data crosses the 65535-byte stored-block limit, once
// exactly on it (row of 16383 px + filter byte = 65533, two rows cross it).
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(std::pair{1, 1}, std::pair{300, 1}, std::pair{200, 150},
                                           std::pair{16383, 2}, std::pair{540, 960}));

TEST(Png, CorruptedByteIsCaughtByTheChunkCrc) {
    std::vector<std::uint8_t> bytes = EncodePng(Gradient(4, 4));
    // ReadPng checks a chunk's CRC before using its data, so the error must name the CRC and not
    // the later Adler-32.
    bytes[bytes.size() / 2] ^= 0x01;
    Image back;
    std::string error;
    EXPECT_FALSE(testing::ReadPng(bytes, back, error));
    EXPECT_NE(error.find("CRC"), std::string::npos) << error;
}

TEST(Png, InvalidImageGivesNoFileAndOneError) {
    Image bad;
    bad.width = 4;
    bad.height = 4;  // no pixels
    EXPECT_TRUE(EncodePng(bad).empty());
    LogCapture log;
    // The process id keeps test runs that happen side by side from sharing a file.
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
    // No file under the temporary name may stay behind after a successful write.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

    // Capturing starts after the successful write, so just the failing one is counted.
    LogCapture log;
    // The parent folder does not exist, so the file cannot be created; the good file next to it
    // must survive.
    auto missing = dir / "no-such-folder" / "shot.png";
    EXPECT_FALSE(WritePng(missing.string(), image));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, missing.string()), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tug
