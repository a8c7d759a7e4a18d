// soundgen: writes the game's sounds (audio/game_sounds.h) as 16-bit mono WAV files.
//
//   soundgen [DIR]          write every sound into DIR (default: the repository's content/audio)
//   soundgen --check [DIR]  exit 1, naming the files, when DIR's files differ from what would be
//                           written (a sound changed in code but its file was not made again)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/game_sounds.h"
#include "engine/audio/wav.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::filesystem::path dir = std::filesystem::path(TUG_SOURCE_DIR) / "content" / "audio";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if (arg == "-h" || arg == "--help") {
            std::printf("usage: soundgen [--check] [DIR]\n");
            return 0;
        } else {
            dir = arg;
        }
    }
    int problems = 0;
    for (const auto& entry : tug::GameSounds::All()) {
        const auto clip = entry.make();
        const auto path = dir / entry.file;
        if (check) {
            if (ReadFile(path) != tug::EncodeWav(*clip, tug::WavEncoding::Pcm16)) {
                std::fprintf(stderr,
                             "soundgen: %s is out of date (run soundgen to make it again)\n",
                             path.c_str());
                ++problems;
            }
            continue;
        }
        std::string error;
        if (!tug::SaveWav(*clip, path.string(), tug::WavEncoding::Pcm16, &error)) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            ++problems;
            continue;
        }
        std::printf("%s  %.2f s  %lld bytes\n", path.c_str(), clip->length(),
                    static_cast<long long>(std::filesystem::file_size(path)));
    }
    return problems == 0 ? 0 : 1;
}
