/*
 * Turns a content path into a file on disk and hands that file to the loader of its asset type.
 * The templated Load in the header refuses bad paths with IsSafePath first, then calls the
 * ResourceLoader for the type. Each loader here drops its own extension if given, asks Find for
 * the file, and on a miss logs one warning and returns null. A material or clip that is found but
 * fails to load ends in an exception instead.
 */
#include "engine/resources/resources.h"

#include <algorithm>
#include <fstream>

#include "engine/audio/audio_assets.h"
#include "engine/audio/wav.h"
#include "engine/core/content.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/material.h"

namespace tug {
namespace {

constexpr const char* kResourcesFolder = "resources";

// The size test has to come first: for "a" and ".json" the subtraction 1 - 5 would wrap and
// compare would throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Walks the same folders in the same order as Find, so the warning lists the paths that were
// tried, joined by " or ".
std::string Looked(std::string_view path, std::string_view extension) {
    std::string out;
    for (const auto& folder : Resources::SearchFolders()) {
        out += (out.empty() ? "" : " or ") +
               (folder / (std::string(path) + std::string(extension))).string();
    }
    return "looked for " + out;
}

}  // namespace

// Order matters because Find stops at the first hit: a file in the packaged folder hides one of
// the same name in the root.
std::vector<std::filesystem::path> Resources::SearchFolders() {
    const std::filesystem::path root = World::ContentRoot();
    return {root / kResourcesFolder, root};
}

std::optional<std::filesystem::path> Resources::Find(std::string_view path,
                                                     std::string_view extension) {
    // The extension is appended, not replaced, so a name with a dot such as "ui/v1.2" becomes
    // "ui/v1.2.json".
    const std::string name = std::string(path) + std::string(extension);
    for (const auto& folder : SearchFolders()) {
        std::error_code ec;
        std::filesystem::path file = (folder / name).lexically_normal();
        // With the error_code overload a failed file query counts as not found and does not throw.
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

std::string Resources::ContentRelative(const std::filesystem::path& file) {
    // Works on the text of the paths alone, so `file` should be normalised as Find returns it. A
    // packaged file keeps its folder, as in "resources/audio/click.wav".
    return file.lexically_relative(World::ContentRoot().lexically_normal()).generic_string();
}

void Resources::WarnMissing(std::string_view path, std::string_view detail) {
    Log::Warningf("Resources: cannot load '{}' ({})", path, detail);
}

bool Resources::IsSafePath(const std::string& path) {
    const std::filesystem::path p(path);
    // Whole path parts are compared: "a..b" passes, while "a/../b" is refused.
    const bool climbs = std::any_of(p.begin(), p.end(),
                                    [](const std::filesystem::path& part) { return part == ".."; });
    if (path.empty() || p.is_absolute() || climbs) {
        WarnMissing(path, "resource paths are relative to the content folder and stay inside it");
        return false;
    }
    return true;
}

// ---- templates ----

ResourceLoader<Template>::Handle ResourceLoader<Template>::Load(const std::string& path) {
    const std::string name = EndsWith(path, ".json") ? path.substr(0, path.size() - 5) : path;
    const auto file = Resources::Find(name, ".json");
    if (!file) {
        Resources::WarnMissing(path, Looked(name, ".json"));
        return nullptr;
    }
    return Template::Load(file->string());
}

// ---- materials ----

ResourceLoader<Material>::Handle ResourceLoader<Material>::Load(const std::string& path) {
    const std::string name = EndsWith(path, ".json") ? path.substr(0, path.size() - 5) : path;
    const auto file = Resources::Find(name, ".json");
    if (!file) {
        Resources::WarnMissing(path, Looked(name, ".json"));
        return nullptr;
    }
    const std::string relative = Resources::ContentRelative(*file);
    std::string error;
    // Material::Load is given a content-relative name without ".json", unlike Template::Load,
    // which gets the full file path.
    if (auto material = Material::Load(relative.substr(0, relative.size() - 5), error)) {
        return material;
    }
    // The file is there but bad: read it again for the error with its place.
    Material::Parse(ReadJsonFile(*file), file->string());
    throw ContentError(file->string(), "", error);
}

// ---- audio clips ----

ResourceLoader<AudioClip>::Handle ResourceLoader<AudioClip>::Load(const std::string& path) {
    const std::string name = EndsWith(path, ".wav") ? path.substr(0, path.size() - 4) : path;
    const auto file = Resources::Find(name, ".wav");
    if (!file) {
        Resources::WarnMissing(path, Looked(name, ".wav"));
        return nullptr;
    }
    // Keyed like the clips content fields name ("audio/click.wav"), so both share one clip.
    const std::string key = Resources::ContentRelative(*file);
    if (auto known = AudioAssets::FindClip(key)) return known;
    WavLoadResult loaded = LoadWav(file->string());
    if (!loaded) throw ContentError(file->string(), "", loaded.error);
    // Registered only after a successful read, so a bad file is read again on the next call.
    AudioAssets::AddClip(key, loaded.clip);
    return loaded.clip;
}

}  // namespace tug
