#include "sdk/clock/text_file.h"

#include <filesystem>

#include "engine/storage/atomic_file.h"

namespace tug::TextFile {

std::optional<std::string> Read(const std::string& path, std::string* error) {
    AtomicFile::ReadResult result = AtomicFile::Read(path);
    if (!result) {
        if (error != nullptr) *error = result.error;
        return std::nullopt;
    }
    return std::move(result.bytes);
}

bool WriteAtomically(const std::string& path, std::string_view content, std::string* error) {
    const std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    const AtomicFile::WriteResult result = AtomicFile::Write(path, content);
    if (!result && error != nullptr) *error = result.error;
    return result.ok;
}

std::string SetAside(const std::string& path) {
    const std::string bad = path + ".bad";
    std::error_code ec;
    std::filesystem::rename(path, bad, ec);
    return ec ? std::string() : bad;
}

}  // namespace tug::TextFile
