#pragma once
// PNG writing for screenshots: RGBA8, no filtering, stored (uncompressed) deflate blocks.
// Files are larger than a compressing encoder's, but the encoder is a page long and exact.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/render_types.h"

namespace tug {

/// CRC-32 as PNG chunks use it; pass a previous result as `crc` to continue a running sum.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
/// Adler-32 as the zlib stream inside a PNG uses it.
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler = 1);

/// The whole PNG file for `image`; empty when the image is not valid.
std::vector<std::uint8_t> EncodePng(const Image& image);
/// Writes `image` to `path` whole (temporary file, then rename); false after one error line
/// naming the path and the reason.
bool WritePng(const std::string& path, const Image& image);

}  // namespace tug
