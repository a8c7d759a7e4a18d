#pragma once
// A strict reader for the PNG files our encoder writes (RGBA8, filter 0, stored deflate blocks),
// so tests can read screenshots back. It checks every CRC, the block lengths and the Adler-32.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/render_types.h"

namespace tug::testing {

/// Decodes `bytes` into `out`; on failure returns false and says why in `error`.
bool ReadPng(const std::vector<std::uint8_t>& bytes, Image& out, std::string& error);
bool ReadPngFile(const std::string& path, Image& out, std::string& error);

}  // namespace tug::testing
