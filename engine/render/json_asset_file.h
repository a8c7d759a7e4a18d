#pragma once
// Loading of the render module's JSON assets (materials, meshes) from the content folder, each
// kept while in use. Private to engine/render.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/content_error.h"
#include "engine/core/world.h"

namespace tug::detail {

/// Reads content/<path>.json through `T::Parse(document, fileName)`, sharing the asset while it
/// is alive; null with `error` set when the file is missing, malformed or refused. `kind` names
/// the asset in the missing-file message ("material", "mesh").
template <class T>
std::shared_ptr<T> LoadJsonAsset(const std::string& path, const char* kind,
                                 std::map<std::string, std::weak_ptr<T>>& cache,
                                 std::string& error) {
    std::filesystem::path file = World::ContentRoot() / (path + ".json");
    // Keyed by the whole file name: another content folder has other files.
    auto it = cache.find(file.string());
    if (it != cache.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    std::ifstream in(file);
    if (!in) {
        error = std::string("no ") + kind + " file " + file.string();
        return nullptr;
    }
    nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded()) {
        error = file.string() + " is not valid JSON";
        return nullptr;
    }
    std::shared_ptr<T> asset;
    try {
        asset = T::Parse(document, file.string());
    } catch (const ContentError& e) {
        error = e.what();
        return nullptr;
    }
    if (asset->name.empty()) asset->name = file.stem().string();
    cache[file.string()] = asset;
    return asset;
}

}  // namespace tug::detail
