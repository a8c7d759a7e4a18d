#pragma once
// Whole-file reads and atomic whole-file writes for the small JSON files of the sdk stand-ins.
//
// Writes go through the engine's AtomicFile (temporary file, sync, rename), so a crash leaves
// either the old or the new content, never half of one; reads go through ReadDataFile, so only a
// regular file of a sane size is read. This adds the creation of missing folders and the setting
// aside of unreadable files.
#include <optional>
#include <string>
#include <string_view>

namespace tug::TextFile {

/// The whole file, or nullopt when it does not exist, cannot be read, is not a regular file or is
/// larger than kMaxDataFileBytes (`error` says which).
std::optional<std::string> Read(const std::string& path, std::string* error = nullptr);
/// Replaces the file whole. Creates missing parent folders (mode 0700, like the data folder). False
/// (with `error`) on failure, and the old file is then left as it was.
bool WriteAtomically(const std::string& path, std::string_view content,
                     std::string* error = nullptr);
/// Keeps a file that could not be read aside (KeepAside: "<path>.bad", "<path>.bad.2", ...) so
/// that a fresh file can be started without losing it. Returns the new path, or empty on failure
/// (then `error` says why).
std::string SetAside(const std::string& path, std::string* error = nullptr);

}  // namespace tug::TextFile
