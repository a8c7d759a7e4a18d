/*
 * Wraps the engine's storage helpers in plain return values: their result objects are unpacked
 * here, and on failure the helper's message is copied to `error` when the caller passed one.
 */
#include "sdk/clock/text_file.h"

#include <filesystem>

#include "engine/storage/atomic_file.h"
#include "engine/storage/data_file.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/kept_copies.h"

namespace tug::TextFile {

std::optional<std::string> Read(const std::string& path, std::string* error) {
    DataFileRead result = ReadDataFile(path);
    if (!result) {
        if (error != nullptr) *error = result.error;
        return std::nullopt;
    }
    // A member of a local is not moved implicitly on return, so the move is spelled out.
    return std::move(result.bytes);
}

bool WriteAtomically(const std::string& path, std::string_view content, std::string* error) {
    const std::filesystem::path target(path);
    // A bare name such as "a.json" has no parent path, so there is no folder to create.
    if (target.has_parent_path()) {
        const DataFolderResult folder = DataFolder::EnsureAt(target.parent_path().string());
        if (!folder) {
            if (error != nullptr) *error = folder.error;
            return false;
        }
    }
    const AtomicFile::WriteResult result = AtomicFile::Write(path, content);
    if (!result && error != nullptr) *error = result.error;
    return result.ok;
}

std::string SetAside(const std::string& path, std::string* error) {
    KeptCopy kept = KeepAside(path);
    if (!kept && error != nullptr) *error = kept.error;
    return kept.path;
}

}  // namespace tug::TextFile
