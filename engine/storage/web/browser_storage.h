#pragma once
// The data folder in a browser: an IndexedDB copy of the folder, which the page loads into the
// in-memory file system before the game starts (web/boot.js). Every file write lands in memory
// first; SyncIfChanged, called once a frame, notices any change and asks the page to copy the
// folder to IndexedDB. Each copy is one IndexedDB transaction, so a closed tab keeps either the
// state before the copy or the whole of it.
#include <string>

namespace tug::BrowserStorage {

/// Asks the page to copy `folder` to IndexedDB when a file in it was written, renamed or removed
/// since the last call. Returns true when it asked.
bool SyncIfChanged(const std::string& folder);

}  // namespace tug::BrowserStorage
