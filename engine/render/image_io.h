#pragma once
// Loading pictures into RGBA8 images: BMP files through SDL.
#include <string>

#include "engine/render/render_types.h"

namespace tug {

/// Loads a BMP file as RGBA8. On failure `out` is left empty and one warning names the file.
bool LoadBmp(const std::string& path, Image& out);

}  // namespace tug
