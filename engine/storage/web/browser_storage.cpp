#include "engine/storage/web/browser_storage.h"

#include <emscripten.h>

namespace tug::BrowserStorage {
namespace {

// A print of the folder from the file system's own records: each file's node (a rename brings
// a new one), its write time in milliseconds and its size. Cheap: the folder holds a few files.
// clang-format off
EM_JS(int, FolderChanged, (const char* folder), {
    var root = UTF8ToString(folder);
    var parts = [];
    var walk = function(path) {
        FS.readdir(path).forEach(function(name) {
            if (name === '.' || name === '..') return;
            var child = path + '/' + name;
            var node = FS.lookupPath(child).node;
            if (FS.isDir(node.mode)) walk(child);
            else parts.push(child + ':' + node.id + ':' + node.timestamp + ':' + (node.usedBytes | 0));
        });
    };
    try { walk(root); } catch (e) { return 0; }
    var print = parts.join('|');
    if (Module.tugFolderPrint === print) return 0;
    Module.tugFolderPrint = print;
    return 1;
});

EM_JS(void, AskPageToSync, (), {
    if (Module.tugSaveData) Module.tugSaveData();
});
// clang-format on

}  // namespace

bool SyncIfChanged(const std::string& folder) {
    if (FolderChanged(folder.c_str()) == 0) return false;
    AskPageToSync();
    return true;
}

}  // namespace tug::BrowserStorage
