#pragma once
// Reads PNG files back for tests (screenshots, or pictures written by other tools) through
// libpng, as straight RGBA8 whatever the file's colour type and depth.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/render_types.h"

namespace tug::testing {

/// Decodes `bytes` into `out`; on failure returns false and says why in `error`.
bool ReadPng(const std::vector<std::uint8_t>& bytes, Image& out, std::string& error);
bool ReadPngFile(const std::string& path, Image& out, std::string& error);

}  // namespace tug::testing
