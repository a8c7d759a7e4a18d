/*
 * Turns WAVE bytes into an audio clip and a clip back into WAVE bytes. Loading from a path reads
 * the whole file and hands the bytes to the in-memory parser, which walks the chunks, notes where
 * the format and the samples lie, validates them once the walk is over and then decodes. Failures
 * come back as text in the result, with a null clip. Saving builds the complete file image in
 * memory and then swaps it into place through a temporary file.
 */
#include "engine/audio/wav.h"

#include <spdlog/fmt/fmt.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tug {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Least significant byte first: the bytes 0x44 0xAC give 0xAC44, which is 44100. Reading single
// bytes works at unaligned offsets and on hosts of either byte order.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The text goes into error messages, so unprintable bytes become '?'. Chunk matching still works
// on it, since neither "fmt " nor "data" contains a '?'.
std::string TagText(const std::uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(p[i]);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
};

// Decodes one sample of `bits` at `p` to a float in [-1, 1].
float DecodeSample(const std::uint8_t* p, const Format& f) {
    if (f.tag == kFormatFloat) {
        if (f.bits == 32) {
            const float v = std::bit_cast<float>(U32(p));
            // NaN is the one value that differs from itself, and it becomes silence; other float
            // values pass through as stored, without clamping.
            return v == v ? v : 0.0f;
        }
        std::uint64_t raw = 0;
        for (int i = 0; i < 8; ++i) raw |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        const double v = std::bit_cast<double>(raw);
        return v == v ? static_cast<float>(v) : 0.0f;
    }
    switch (f.bits) {
        case 8:
            // 8-bit PCM is unsigned with its midpoint at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 24: {
            std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            // Bit 23 is the sign, so when it is set 2^24 is subtracted: 0xFFFFFF is 16777215 and
            // becomes -1. Dividing by 2^23 then maps -8388608 to exactly -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        case 32:
            return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(p))) /
                                      2147483648.0);
        default:
            return 0.0f;
    }
}

}  // namespace

WavLoadResult LoadWavFromMemory(std::span<const std::uint8_t> bytes, std::string name,
                                std::string_view where) {
    WavLoadResult result;
    auto fail = [&](std::string problem) {
        result.error = fmt::format("{}: {}", where, problem);
        return result;
    };
    const std::size_t size = bytes.size();
    const std::uint8_t* data = bytes.data();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return fail("not a WAVE file (no RIFF/WAVE header at byte 0)");
    }

    Format format;
    bool haveFormat = false;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    std::size_t dataOffset = 0;

    std::size_t pos = 12;
    // The condition guarantees room for the 8-byte header, so size - body below cannot wrap. Fewer
    // than 8 leftover bytes at the end are ignored.
    while (pos + 8 <= size) {
        const std::string tag = TagText(data + pos);
        const std::uint32_t chunkSize = U32(data + pos + 4);
        const std::size_t body = pos + 8;
        if (chunkSize > size - body) {
            return fail(fmt::format("chunk '{}' at byte {} declares {} bytes but only {} remain",
                                    tag, pos, chunkSize, size - body));
        }
        if (tag == "fmt ") {
            if (chunkSize < 16) {
                return fail(fmt::format("chunk 'fmt ' at byte {} is {} bytes; at least 16 needed",
                                        pos, chunkSize));
            }
            format.tag = U16(data + body);
            format.channels = U16(data + body + 2);
            // A rate above the int range turns negative here and is rejected by the range check
            // after the walk.
            format.rate = static_cast<int>(U32(data + body + 4));
            format.blockAlign = U16(data + body + 12);
            format.bits = U16(data + body + 14);
            // The extensible form keeps the real sample format in a GUID at bytes 24 to 39, hence
            // the 40-byte minimum. Replacing the tag lets the later checks treat such a file like
            // plain PCM or float.
            if (format.tag == kFormatExtensible) {
                if (chunkSize < 40) {
                    return fail(
                        fmt::format("chunk 'fmt ' at byte {} is extensible but only {} bytes long",
                                    pos, chunkSize));
                }
                format.tag = U16(data + body + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (tag == "data") {
            // Just the place is noted, so the format chunk may come before or after the data. If a
            // chunk repeats, the last one wins. An empty data chunk still gives a non-null pointer
            // and is not reported as missing.
            samples = data + body;
            sampleBytes = chunkSize;
            dataOffset = pos;
        }
        // A 5-byte body at 44 puts the next header at 44 + 5 + 1 = 50. If a final odd chunk lacks
        // its padding, pos ends one beyond size and the loop stops.
        pos = body + chunkSize + (chunkSize & 1u);  // chunks are padded to an even size
    }

    if (!haveFormat) return fail("no 'fmt ' chunk");
    if (samples == nullptr) return fail("no 'data' chunk");
    if (format.tag != kFormatPcm && format.tag != kFormatFloat) {
        return fail(fmt::format("sample format {} is not supported (integer PCM or float only)",
                                format.tag));
    }
    const bool bitsOk = format.tag == kFormatPcm ? (format.bits == 8 || format.bits == 16 ||
                                                    format.bits == 24 || format.bits == 32)
                                                 : (format.bits == 32 || format.bits == 64);
    if (!bitsOk) {
        return fail(fmt::format("{} bits per sample is not supported for {}", format.bits,
                                format.tag == kFormatPcm ? "integer PCM" : "float samples"));
    }
    if (format.channels < 1 || format.channels > 8) {
        return fail(fmt::format("{} channels; 1 to 8 are supported", format.channels));
    }
    if (format.rate < 1 || format.rate > 384000) {
        return fail(fmt::format("sample rate {} Hz is out of range", format.rate));
    }
    // The checks above leave at least 8 bits and one channel, so frameBytes cannot be zero in the
    // remainder below. 24-bit stereo, for example, gives 3 * 2 = 6 and needs a block size of 6.
    const int bytesPerSample = format.bits / 8;
    const int frameBytes = bytesPerSample * format.channels;
    if (format.blockAlign != frameBytes) {
        return fail(fmt::format("block size {} does not match {} channels of {} bits",
                                format.blockAlign, format.channels, format.bits));
    }
    if (sampleBytes % static_cast<std::size_t>(frameBytes) != 0) {
        return fail(
            fmt::format("chunk 'data' at byte {} holds {} bytes, not a whole number of "
                        "{}-byte frames",
                        dataOffset, sampleBytes, frameBytes));
    }

    // Counts values across channels, not frames: 12 bytes of 16-bit stereo are 6 samples in 3
    // frames.
    const std::size_t count = sampleBytes / static_cast<std::size_t>(bytesPerSample);
    if (format.tag == kFormatPcm && format.bits == 16) {
        std::vector<std::int16_t> pcm(count);
        for (std::size_t i = 0; i < count; ++i) {
            pcm[i] = static_cast<std::int16_t>(U16(samples + 2 * i));
        }
        result.clip =
            AudioClip::CreateInt16(std::move(name), std::move(pcm), format.channels, format.rate);
    } else {
        std::vector<float> pcm(count);
        for (std::size_t i = 0; i < count; ++i) {
            pcm[i] = DecodeSample(samples + i * static_cast<std::size_t>(bytesPerSample), format);
        }
        result.clip =
            AudioClip::Create(std::move(name), std::move(pcm), format.channels, format.rate);
    }
    if (!result.clip) return fail("the samples could not be made into a clip");
    return result;
}

WavLoadResult LoadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        WavLoadResult result;
        result.error = fmt::format("{}: cannot open the file", path);
        return result;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) {
        WavLoadResult result;
        result.error = fmt::format("{}: read error", path);
        return result;
    }
    return LoadWavFromMemory(bytes, std::filesystem::path(path).stem().string(), path);
}

std::vector<std::uint8_t> EncodeWav(const AudioClip& clip, WavEncoding encoding) {
    if (encoding == WavEncoding::SameAsClip) {
        encoding =
            clip.format() == AudioSampleFormat::Int16 ? WavEncoding::Pcm16 : WavEncoding::Float32;
    }
    const bool pcm16 = encoding == WavEncoding::Pcm16;
    const std::uint16_t bits = pcm16 ? 16 : 32;
    const auto channels = static_cast<std::uint16_t>(clip.channels());
    // samples() counts per channel, so 100 stereo samples give a count of 200 and, at 16 bits, 400
    // data bytes.
    const auto count = static_cast<std::uint32_t>(clip.samples() * clip.channels());
    const std::uint32_t dataBytes = count * (bits / 8u);

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 is 36.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, pcm16 ? kFormatPcm : kFormatFloat);
    PutU16(out, channels);
    PutU32(out, static_cast<std::uint32_t>(clip.frequency()));
    PutU32(out, static_cast<std::uint32_t>(clip.frequency()) * channels * (bits / 8u));
    PutU16(out, static_cast<std::uint16_t>(channels * (bits / 8u)));
    PutU16(out, bits);
    PutTag(out, "data");
    PutU32(out, dataBytes);

    // Whichever view is non-empty tells how the clip stores its samples. A sample already in the
    // target format is written unchanged; otherwise it is converted on the way out.
    const auto ints = clip.int16Data();
    const auto floats = clip.floatData();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (pcm16) {
            const std::int16_t v = !ints.empty() ? ints[i] : FloatToInt16(floats[i]);
            PutU16(out, static_cast<std::uint16_t>(v));
        } else {
            const float v = !floats.empty() ? floats[i] : Int16ToFloat(ints[i]);
            PutU32(out, std::bit_cast<std::uint32_t>(v));
        }
    }
    return out;
}

// The target is touched by nothing but the final rename, so a failed write leaves an existing file
// as it was.
bool SaveWav(const AudioClip& clip, const std::string& path, WavEncoding encoding,
             std::string* error) {
    const std::vector<std::uint8_t> bytes = EncodeWav(clip, encoding);
    const std::string temp = path + ".tmp";
    auto fail = [&](std::string_view problem) {
        if (error != nullptr) *error = fmt::format("{}: {}", path, problem);
        std::remove(temp.c_str());
        return false;
    };
    {
        // The block ends before the rename so that the stream is closed by then; some platforms
        // refuse to rename an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return fail("cannot create the file");
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Flushing pushes buffered bytes out now, so that a failure such as a full disk shows up
        // in the check below.
        out.flush();
        if (!out) return fail("write error");
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) return fail(ec.message());
    return true;
}

}  // namespace tug
