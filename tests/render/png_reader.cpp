/*
 * Decodes PNG data with libpng's simplified API: the header gives the size, the image is allocated
 * from it, then the rows are filled in. The file variant only loads the bytes and passes them on.
 */
#include "tests/render/png_reader.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <utility>

namespace tug::testing {

bool ReadPng(const std::vector<std::uint8_t>& bytes, Image& out, std::string& error) {
    // Clearing first means a failed decode leaves an empty image, not the caller's old picture.
    out = Image{};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.Resize(static_cast<int>(png.width), static_cast<int>(png.height));
    // A null background: the rows keep their alpha instead of being composed onto a colour.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    out = std::move(image);
    return true;
}

bool ReadPngFile(const std::string& path, Image& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened leaves `out` untouched.
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    return ReadPng(bytes, out, error);
}

}  // namespace tug::testing
