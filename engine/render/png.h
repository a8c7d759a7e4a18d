#pragma once
// PNG writing for screenshots: RGBA8, deflate-compressed through libpng (a 540 x 960 screen of
// flat colours is tens of kilobytes instead of two megabytes).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/render_types.h"

namespace tug {

/// The whole PNG file for `image`; empty when the image is not valid.
std::vector<std::uint8_t> EncodePng(const Image& image);
/// Writes `image` to `path` whole (temporary file, then rename); false after one error line
/// naming the path and the reason.
bool WritePng(const std::string& path, const Image& image);

}  // namespace tug
