/*
 * Exercises the WAVE reader and writer in two ways. The fixture tests save real clips into a
 * temporary folder and load them again, comparing shape and samples and checking the error text
 * when a path cannot be used. The decoding tests need no disk: they assemble chunks byte by byte,
 * wrap them in a RIFF header and hand the bytes to the in-memory loader. That reaches formats and
 * defects the writer tests do not produce, and each rejected input is held to its exact message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/synth.h"
#include "engine/audio/wav.h"

namespace tug {
namespace {

namespace fs = std::filesystem;

class WavFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The running test's name is part of the folder, so tests of this fixture do not delete
        // each other's files in TearDown.
        dir = fs::temp_directory_path() /
              ("tug_wav_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(WavFiles, RoundTripKeepsEverySampleOfBothFormats) {
    // Eight values in two channels make four frames. Both ends of the 16-bit range are included,
    // since an off-by-one scale would show there first.
    auto ints = AudioClip::CreateInt16("ints", {0, 1, -1, 32767, -32768, 1234, -4321, 7}, 2, 22050);
    auto floats =
        AudioClip::Create("floats", {0.0f, 0.25f, -0.5f, 1.0f, -1.0f, 0.123456f}, 1, 48000);
    for (const auto& clip : {ints, floats}) {
        const std::string path = Path(clip->name() + ".wav");
        std::string error;
        ASSERT_TRUE(SaveWav(*clip, path, WavEncoding::SameAsClip, &error)) << error;
        const WavLoadResult loaded = LoadWav(path);
        ASSERT_TRUE(loaded) << loaded.error;
        // A loaded clip is named after its file without the extension, which is why the path above
        // is built from the clip's name.
        EXPECT_EQ(loaded.clip->name(), clip->name());
        EXPECT_EQ(loaded.clip->format(), clip->format());
        EXPECT_EQ(loaded.clip->channels(), clip->channels());
        EXPECT_EQ(loaded.clip->frequency(), clip->frequency());
        EXPECT_EQ(loaded.clip->samples(), clip->samples());
        EXPECT_EQ(loaded.clip->GetData(), clip->GetData());
        // No temporary file may be left beside the finished one.
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
}

TEST_F(WavFiles, SynthesizedClipSurvivesSixteenBitEncoding) {
    auto clip =
        Synth::MakeClip("tone", Synth::Tone(Synth::Waveform::Sine, 440.0f, 0.1f, 8000), 8000);
    const std::string path = Path("tone.wav");
    ASSERT_TRUE(SaveWav(*clip, path, WavEncoding::Pcm16));
    const WavLoadResult loaded = LoadWav(path);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.clip->format(), AudioSampleFormat::Int16);
    EXPECT_FLOAT_EQ(loaded.clip->length(), clip->length());
    const auto a = clip->GetData();
    const auto b = loaded.clip->GetData();
    ASSERT_EQ(a.size(), b.size());
    // Encoding to 16 bits may move a sample by up to one step of 1/32768; the extra 1e-7 absorbs
    // float rounding.
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1.0f / 32768.0f + 1e-7f) << i;
}

TEST_F(WavFiles, MissingFileNamesThePath) {
    const std::string path = Path("nowhere.wav");
    const WavLoadResult loaded = LoadWav(path);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(loaded.error, path + ": cannot open the file");
}

TEST_F(WavFiles, SavingIntoAMissingFolderFailsAndSaysWhere) {
    auto clip = AudioClip::CreateInt16("c", {1, 2}, 1, 8000);
    std::string error;
    const std::string path = Path("no/such/dir/c.wav");
    EXPECT_FALSE(SaveWav(*clip, path, WavEncoding::SameAsClip, &error));
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The wording after the path is left open.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
}

// ---- hand-made files ----

struct Bytes {
    // Holds the bytes in file order. The helpers only append and return the object itself, so a
    // whole chunk can be written as one chain.
    std::vector<std::uint8_t> v;
    Bytes& tag(const char* t) {
        // Copies exactly four characters and no terminator, so a three-letter tag such as 'fmt '
        // needs its trailing space.
        v.insert(v.end(), t, t + 4);
        return *this;
    }
    Bytes& u16(std::uint16_t x) {
        // WAVE numbers are little-endian, low byte first: 0x4000 is stored as 00 40.
        v.push_back(x & 0xFF);
        v.push_back(x >> 8);
        return *this;
    }
    Bytes& u32(std::uint32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& raw(std::initializer_list<std::uint8_t> b) {
        v.insert(v.end(), b);
        return *this;
    }
    Bytes& fmt(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
               std::uint16_t align = 0) {
        // Zero means derive the frame size: 2 channels of 16 bits give 4 bytes. Cases with 4 or 12
        // bits or no channels pass their own value, because the division would give 0 or cut off a
        // fraction; the block size case passes 2 to contradict its 2 channels of 16 bits.
        if (align == 0) align = static_cast<std::uint16_t>(channels * bits / 8);
        return tag("fmt ")
            .u32(16)
            .u16(format)
            .u16(channels)
            .u32(rate)
            .u32(rate * align)
            .u16(align)
            .u16(bits);
    }
};

// RIFF header around `body` (size field filled in).
std::vector<std::uint8_t> Riff(const Bytes& body) {
    Bytes b;
    // The RIFF size counts what follows the size field: 4 bytes for WAVE plus the body. The body
    // therefore starts at byte 12 of the file, the base for the offsets in the expected errors.
    b.tag("RIFF").u32(static_cast<std::uint32_t>(4 + body.v.size())).tag("WAVE");
    b.v.insert(b.v.end(), body.v.begin(), body.v.end());
    return b.v;
}

TEST(WavDecode, IntegerAndFloatFormats) {
    {  // 8-bit unsigned
        Bytes b;
        // Chunks are padded to an even length, but the declared size of 3 leaves the pad byte out.
        b.fmt(1, 1, 8000, 8).tag("data").u32(3).raw({0, 128, 255}).raw({0});  // pad byte
        const auto r = LoadWavFromMemory(Riff(b), "u8", "u8.wav");
        ASSERT_TRUE(r) << r.error;
        // 8-bit samples are unsigned around 128, so a byte x becomes (x - 128) / 128. Byte 0 gives
        // -1 and 255 gives 127/128, never quite 1.
        EXPECT_EQ(r.clip->GetData(), (std::vector<float>{-1.0f, 0.0f, 127.0f / 128.0f}));
    }
    {  // 24-bit signed
        Bytes b;
        // Read low byte first, the samples are 0x800000, the most negative 24-bit value, and
        // 0x3FFFFF, which is 4194303 / 8388608 or just under 0.5.
        b.fmt(1, 1, 8000, 24).tag("data").u32(6).raw({0x00, 0x00, 0x80, 0xFF, 0xFF, 0x3F});
        const auto r = LoadWavFromMemory(Riff(b), "s24", "s24.wav");
        ASSERT_TRUE(r) << r.error;
        // 24 bits do not fit into the Int16 format, so the clip holds floats.
        EXPECT_EQ(r.clip->format(), AudioSampleFormat::Float32);
        EXPECT_FLOAT_EQ(r.clip->Sample(0, 0), -1.0f);
        EXPECT_NEAR(r.clip->Sample(1, 0), 0.5f, 1e-6f);
    }
    {  // extensible header carrying 16-bit PCM, after an odd-sized chunk that is skipped
        Bytes b;
        // The fourth byte is padding for the declared 3. A reader that skipped only 3 bytes would
        // look for the next tag one byte too early.
        b.tag("LIST").u32(3).raw({'a', 'b', 'c', 0});
        // The 40 bytes are the 16 of a plain header and 24 of extension. The byte rate is 16000
        // frames x 4 bytes = 64000.
        b.tag("fmt ").u32(40).u16(0xFFFE).u16(2).u32(16000).u32(64000).u16(4).u16(16);
        b.u16(22).u16(16).u32(3).u16(1);  // cbSize, valid bits, channel mask, GUID start = PCM
        // Fills the rest of the 16-byte GUID; the sample format sits in its first two bytes,
        // written just above.
        for (int i = 0; i < 14; ++i) b.raw({0});
        // As signed 16-bit values these are 16384 and -16384, and dividing by 32768 gives 0.5 and
        // -0.5.
        b.tag("data").u32(4).u16(0x4000).u16(0xC000);
        const auto r = LoadWavFromMemory(Riff(b), "ext", "ext.wav");
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(r.clip->channels(), 2);
        EXPECT_EQ(r.clip->samples(), 1);
        EXPECT_FLOAT_EQ(r.clip->Sample(0, 0), 0.5f);
        EXPECT_FLOAT_EQ(r.clip->Sample(0, 1), -0.5f);
    }
}

TEST(WavDecode, BadFilesGiveOneClearError) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    // Takes the chunk-writing steps as a function, so each row of the table can build its own file
    // inside an expression.
    auto body = [](auto build) {
        Bytes b;
        build(b);
        return Riff(b);
    };
    // After the 12-byte RIFF header, a plain format chunk takes 8 + 16 bytes, which puts the next
    // chunk at byte 36. The short format row has no data chunk either, so its message also shows
    // that the format is judged first.
    const Case cases[] = {
        {"empty", {}, "bad.wav: not a WAVE file (no RIFF/WAVE header at byte 0)"},
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
         "bad.wav: not a WAVE file (no RIFF/WAVE header at byte 0)"},
        {"no fmt", body([](Bytes& b) { b.tag("data").u32(2).u16(0); }), "bad.wav: no 'fmt ' chunk"},
        {"no data", body([](Bytes& b) { b.fmt(1, 1, 8000, 16); }), "bad.wav: no 'data' chunk"},
        {"truncated data",
         body([](Bytes& b) { b.fmt(1, 1, 8000, 16).tag("data").u32(100).u16(0); }),
         "bad.wav: chunk 'data' at byte 36 declares 100 bytes but only 2 remain"},
        {"short fmt", body([](Bytes& b) { b.tag("fmt ").u32(4).u32(0); }),
         "bad.wav: chunk 'fmt ' at byte 12 is 4 bytes; at least 16 needed"},
        {"compressed", body([](Bytes& b) { b.fmt(2, 1, 8000, 4, 1).tag("data").u32(0); }),
         "bad.wav: sample format 2 is not supported (integer PCM or float only)"},
        {"12-bit", body([](Bytes& b) { b.fmt(1, 1, 8000, 12, 2).tag("data").u32(0); }),
         "bad.wav: 12 bits per sample is not supported for integer PCM"},
        {"16-bit float", body([](Bytes& b) { b.fmt(3, 1, 8000, 16).tag("data").u32(0); }),
         "bad.wav: 16 bits per sample is not supported for float samples"},
        {"no channels", body([](Bytes& b) { b.fmt(1, 0, 8000, 16, 2).tag("data").u32(0); }),
         "bad.wav: 0 channels; 1 to 8 are supported"},
        {"zero rate", body([](Bytes& b) { b.fmt(1, 1, 0, 16).tag("data").u32(0); }),
         "bad.wav: sample rate 0 Hz is out of range"},
        {"block size", body([](Bytes& b) { b.fmt(1, 2, 8000, 16, 2).tag("data").u32(0); }),
         "bad.wav: block size 2 does not match 2 channels of 16 bits"},
        {"partial frame",
         body([](Bytes& b) { b.fmt(1, 2, 8000, 16).tag("data").u32(6).u32(0).u16(0); }),
         "bad.wav: chunk 'data' at byte 36 holds 6 bytes, not a whole number of 4-byte frames"},
    };
    for (const Case& c : cases) {
        // The last argument is the name put in front of errors; the one before it would name the
        // clip.
        const auto r = LoadWavFromMemory(c.bytes, "bad", "bad.wav");
        EXPECT_FALSE(r) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

}  // namespace
}  // namespace tug
