/*
 * Loads level catalogues from JSON files under the content root and registers that loader for
 * LevelSO assets. LoadCatalogue checks the document and caches the result by path, while
 * ReadEntries turns each list into Level entries and loads their templates. A ContentError raised
 * on the way becomes a null result with its message in `error`.
 */
#include "game/level_manager.h"

#include <map>
#include <mutex>

#include "engine/core/content.h"
#include "engine/core/reflect.h"
#include "engine/core/template.h"
#include "engine/core/world.h"

namespace tug {

TUG_COMPONENT(LevelManager, Component)

namespace {

// A catalogue document: {"Levels": [entry...], "BonusLevels": [entry...]}, each entry
// {"LevelPrefab": "levels/level_01", "LevelName": "Level 1", "LevelIcon": "icons/level_01"}.
std::vector<Level> ReadEntries(const nlohmann::json& doc, const char* key,
                               const std::string& file) {
    std::vector<Level> out;
    auto it = doc.find(key);
    // A missing list counts as empty, which is allowed for BonusLevels; LoadCatalogue rejects an
    // empty Levels.
    if (it == doc.end()) return out;
    const std::string listPointer = std::string("/") + key;
    if (!it->is_array()) throw ContentError(file, listPointer, "expected a list of levels");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& entry = (*it)[i];
        // The position is a JSON pointer with a 0-based index, so the second normal level is
        // reported as "/Levels/1".
        const std::string at = listPointer + "/" + std::to_string(i);
        if (!entry.is_object()) throw ContentError(file, at, "expected a level entry object");
        // Checking every field first rejects misspelt keys and guarantees that the reads below
        // find strings.
        for (auto m = entry.begin(); m != entry.end(); ++m) {
            if (m.key() != "LevelPrefab" && m.key() != "LevelName" && m.key() != "LevelIcon")
                throw ContentError(file, at + "/" + m.key(), "unknown field");
            if (!m.value().is_string())
                throw ContentError(file, at + "/" + m.key(), "expected a string");
        }
        auto prefab = entry.find("LevelPrefab");
        if (prefab == entry.end()) throw ContentError(file, at, "missing LevelPrefab");
        Level level;
        level.LevelPrefab = Template::Load(prefab->get<std::string>());
        level.LevelName = entry.value("LevelName", "");
        level.LevelIcon = entry.value("LevelIcon", "");
        out.push_back(std::move(level));
    }
    return out;
}

std::shared_ptr<LevelSO> LoadCatalogue(const std::string& path, std::string& error) {
    // Callers asking for the same path share one LevelSO, so a change to it reaches them all.
    // Failed loads are not stored, and the next request reads the file again.
    static std::map<std::string, std::shared_ptr<LevelSO>> cache;
    if (auto hit = cache.find(path); hit != cache.end()) return hit->second;
    std::filesystem::path file = World::ContentRoot() / (path + ".json");
    try {
        nlohmann::json doc = ReadJsonFile(file);
        if (!doc.is_object()) throw ContentError(file.string(), "", "expected a catalogue object");
        for (auto m = doc.begin(); m != doc.end(); ++m) {
            if (m.key() != "Levels" && m.key() != "BonusLevels")
                throw ContentError(file.string(), "/" + m.key(), "unknown field");
        }
        auto catalogue = std::make_shared<LevelSO>();
        catalogue->Levels = ReadEntries(doc, "Levels", file.string());
        catalogue->BonusLevels = ReadEntries(doc, "BonusLevels", file.string());
        if (catalogue->Levels.empty())
            throw ContentError(file.string(), "/Levels", "the catalogue needs at least one level");
        cache[path] = catalogue;
        return catalogue;
    } catch (const ContentError& e) {
        error = e.what();
        return nullptr;
    }
}

// The constant exists for its initialiser, which installs the loader; LevelSO assets cannot be
// resolved through LoadCatalogue before it has run.
const bool kResolverSet = [] {
    AssetResolver<LevelSO>::Set(LoadCatalogue);
    return true;
}();

}  // namespace

void LevelManager::Reflect(TypeBuilder<LevelManager>& t) {
    t.field("Data", &LevelManager::Data);
}

}  // namespace tug
