/*
 * Walks the chunks of a PNG, verifies each CRC and gathers the IDAT data, then unpacks the zlib
 * stream of stored blocks and copies the rows into the image. Each stage relies on the checks
 * before it, and the first failure ends decoding with a message. The file variant loads the bytes
 * and hands them on.
 */
#include "tests/render/png_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/render/png.h"

namespace tug::testing {
namespace {

// Reads a big-endian value. Widening before the shift matters: a byte of 0x80 or more shifted by
// 24 would not fit a signed int.
std::uint32_t U32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

}  // namespace

bool ReadPng(const std::vector<std::uint8_t>& bytes, Image& out, std::string& error) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        error = "bad signature";
        return false;
    }
    std::size_t pos = 8;
    std::vector<std::uint8_t> idat;
    int width = 0;
    int height = 0;
    bool ended = false;
    // Length, type and CRC take 4 bytes each, so a chunk without data is exactly 12 bytes long.
    while (pos + 12 <= bytes.size()) {
        std::uint32_t length = U32(&bytes[pos]);
        if (pos + 12 + length > bytes.size()) {
            error = "chunk runs past the end";
            return false;
        }
        std::string type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
        const std::uint8_t* data = &bytes[pos + 8];
        std::uint32_t crc = U32(&bytes[pos + 8 + length]);
        // The CRC covers the type and the data but not the length field, hence length + 4.
        if (Crc32(&bytes[pos + 4], length + 4) != crc) {
            error = "bad CRC in " + type;
            return false;
        }
        if (type == "IHDR") {
            // Accepts 8 bits per channel, RGBA and no interlacing.
            if (length != 13 || data[8] != 8 || data[9] != 6 || data[12] != 0) {
                error = "unsupported header";
                return false;
            }
            width = static_cast<int>(U32(data));
            height = static_cast<int>(U32(data + 4));
        } else if (type == "IDAT") {
            // IDAT chunks are joined first because together they form one stream.
            idat.insert(idat.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        pos += 12 + length;
    }
    // A size with its top bit set became negative in the cast to int and is refused here as well.
    if (!ended || width <= 0 || height <= 0) {
        error = "missing IHDR or IEND";
        return false;
    }
    // Two header bytes and the four of the Adler-32 are the minimum. The header pair must be
    // divisible by 31: 0x78 0x01 is 30721 = 31 * 991.
    if (idat.size() < 6 || idat[0] != 0x78 || ((idat[0] << 8) | idat[1]) % 31 != 0) {
        error = "bad zlib header";
        return false;
    }
    std::vector<std::uint8_t> raw;
    std::size_t z = 2;
    bool last = false;
    while (!last) {
        if (z + 5 > idat.size()) {
            error = "truncated deflate block";
            return false;
        }
        std::uint8_t head = idat[z];
        last = (head & 1) != 0;
        if ((head >> 1) != 0) {
            error = "not a stored block";
            return false;
        }
        std::uint16_t len = static_cast<std::uint16_t>(idat[z + 1] | (idat[z + 2] << 8));
        std::uint16_t nlen = static_cast<std::uint16_t>(idat[z + 3] | (idat[z + 4] << 8));
        // The second length is the complement of the first. The cast is needed because ~ works on
        // a promoted int.
        if (static_cast<std::uint16_t>(~len) != nlen || z + 5 + len > idat.size()) {
            error = "bad stored block length";
            return false;
        }
        raw.insert(raw.end(), idat.begin() + static_cast<std::ptrdiff_t>(z + 5),
                   idat.begin() + static_cast<std::ptrdiff_t>(z + 5 + len));
        z += 5 + len;
    }
    if (z + 4 != idat.size() || U32(&idat[z]) != Adler32(raw.data(), raw.size())) {
        error = "bad Adler-32";
        return false;
    }
    std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // Each row has a filter byte in front: 4 x 4 pixels give 4 * 17 = 68 bytes.
    if (raw.size() != (rowBytes + 1) * height) {
        error = "wrong amount of image data";
        return false;
    }
    // `out` is first changed here; a bad row filter below returns false with earlier rows already
    // copied.
    out.Resize(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = &raw[(rowBytes + 1) * y];
        if (row[0] != 0) {
            error = "unexpected row filter";
            return false;
        }
        std::memcpy(&out.pixels[rowBytes * y], row + 1, rowBytes);
    }
    return true;
}

bool ReadPngFile(const std::string& path, Image& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    return ReadPng(bytes, out, error);
}

}  // namespace tug::testing
