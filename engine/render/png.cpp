#include "engine/render/png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <array>
#include <cstddef>
#else
#include <png.h>
#endif

#include "engine/log/log.h"

namespace tug {
namespace {

#ifdef __EMSCRIPTEN__
// The browser build has no libpng: there the file holds stored (uncompressed) deflate blocks,
// which any reader takes, at raw size.

const std::array<std::uint32_t, 256>& CrcTable() {
    // Built on the first call and shared afterwards; each entry is the CRC step for one byte
    // value, worked out bit by bit from the low end.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    const auto& table = CrcTable();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler = 1) {
    constexpr std::uint32_t kMod = 65521;
    std::uint32_t a = adler & 0xFFFFu;
    std::uint32_t b = adler >> 16;
    while (size > 0) {
        // 5552 bytes is the most that cannot overflow 32 bits before the modulo.
        std::size_t run = size < 5552 ? size : 5552;
        size -= run;
        while (run-- > 0) {
            a += *data++;
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return (b << 16) | a;
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
              std::size_t size) {
    PutU32(out, static_cast<std::uint32_t>(size));
    // An offset rather than a pointer, because the inserts below may move the buffer.
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    // The CRC covers the type and data but not the length field, while the length counts the data
    // alone. An empty IEND chunk therefore has length 0, a CRC over 4 bytes and 12 bytes in total.
    PutU32(out, Crc32(out.data() + start, size + 4));
}

std::vector<std::uint8_t> Encode(const Image& image, std::string& /*error*/) {
    std::vector<std::uint8_t> out;

    // Raw scanlines, each led by filter type 0 (none).
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const std::uint8_t* row = image.pixels.data() + rowBytes * y;
        raw.insert(raw.end(), row, row + rowBytes);
    }

    // zlib stream: header, stored deflate blocks of at most 65535 bytes, Adler-32.
    std::vector<std::uint8_t> z;
    z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
    z.push_back(0x78);
    z.push_back(0x01);
    std::size_t pos = 0;
    do {
        std::size_t len = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        bool last = pos + len == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(len));
        z.push_back(static_cast<std::uint8_t>(len >> 8));
        z.push_back(static_cast<std::uint8_t>(~len));
        z.push_back(static_cast<std::uint8_t>(~len >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
        pos += len;
    } while (pos < raw.size());
    PutU32(z, Adler32(raw.data(), raw.size()));

    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), kSignature, kSignature + 8);
    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(image.width));
    PutU32(header, static_cast<std::uint32_t>(image.height));
    header.push_back(8);  // bits per channel
    header.push_back(6);  // colour type: RGBA
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // no interlace
    PutChunk(out, "IHDR", header.data(), header.size());
    PutChunk(out, "IDAT", z.data(), z.size());
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

#else

// libpng's simplified writer: straight (not premultiplied) sRGB RGBA8 rows, no setjmp.
std::vector<std::uint8_t> Encode(const Image& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Four times quicker than the default for files two to three times larger, still a
    // hundredth of the raw size: screenshots are taken while the game runs and in every test.
    png.flags = PNG_IMAGE_FLAG_FAST;
    // The bound is the uncompressed size, so one pass always fits.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return {};
    }
    out.resize(size);
    return out;
}

#endif

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    if (!image.valid()) return {};
    std::string error;
    return Encode(image, error);
}

bool WritePng(const std::string& path, const Image& image) {
    if (!image.valid()) {
        Log::Errorf("PNG: cannot write {}: the image is empty or its size does not match", path);
        return false;
    }
    std::string error;
    std::vector<std::uint8_t> bytes = Encode(image, error);
    if (bytes.empty()) {
        Log::Errorf("PNG: cannot write {}: {}", path, error);
        return false;
    }
    std::string temp = path + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        Log::Errorf("PNG: cannot write {}: {}", path, std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        Log::Errorf("PNG: cannot write {}: {}", path, std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace tug
