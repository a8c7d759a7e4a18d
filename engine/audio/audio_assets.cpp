/*
 * Builds audio mixers from JSON and keeps a process-wide library of clips and mixers by name.
 * AudioMixerFromJson only constructs a mixer; it has to be passed to AddMixer before references
 * can find it. The installed resolvers serve content fields from that library, and the clip
 * resolver also reads .wav files on demand and adds them to it. Mixer documents report errors by
 * throwing ContentError, while the resolvers return null and fill in the error text.
 */
#include "engine/audio/audio_assets.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "engine/audio/wav.h"
#include "engine/core/content_error.h"
#include "engine/core/field_codec.h"

namespace tug {
namespace {

struct Library {
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
    std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>> mixers;
};

// Created on first use and shared by the functions of AudioAssets, so it can be filled from other
// static initialisers.
Library& Assets() {
    static Library library;
    return library;
}

const char* KindOf(const nlohmann::json& j) {
    return j.type_name();
}

}  // namespace

// Validates and builds in a single pass. Groups come before exposed parameters because the latter
// name groups that must already exist. An error abandons the half-built mixer, so a caller gets a
// complete one or an exception.
std::shared_ptr<AudioMixer> AudioMixerFromJson(const nlohmann::json& doc, const std::string& file) {
    // This throws, so the code after each check can assume that the check passed.
    auto fail = [&](const std::string& where, const std::string& problem) {
        throw ContentError(file, where, problem);
    };
    if (!doc.is_object()) fail("", std::string("expected an object, got ") + KindOf(doc));
    for (const auto& [key, _] : doc.items()) {
        if (key != "name" && key != "groups" && key != "exposed") {
            fail("/" + key, "unknown field (expected name, groups, exposed)");
        }
    }
    std::string name = "Mixer";
    if (doc.contains("name")) {
        if (!doc["name"].is_string() || doc["name"].get<std::string>().empty()) {
            fail("/name", "expected a non-empty string");
        }
        name = doc["name"].get<std::string>();
    }
    auto mixer = std::make_shared<AudioMixer>(name);

    if (doc.contains("groups")) {
        const auto& groups = doc["groups"];
        if (!groups.is_array())
            fail("/groups", std::string("expected an array, got ") + KindOf(groups));
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const std::string at = "/groups/" + std::to_string(i);
            const auto& g = groups[i];
            if (!g.is_object()) fail(at, std::string("expected an object, got ") + KindOf(g));
            for (const auto& [key, _] : g.items()) {
                if (key != "name" && key != "parent" && key != "volume") {
                    fail(at + "/" + key, "unknown field (expected name, parent, volume)");
                }
            }
            if (!g.contains("name") || !g["name"].is_string()) {
                fail(at + "/name", "expected the group's name as a string");
            }
            const std::string groupName = g["name"].get<std::string>();
            // A group that names no parent hangs directly under the master group.
            std::shared_ptr<AudioMixerGroup> parent = mixer->master();
            if (g.contains("parent")) {
                if (!g["parent"].is_string()) fail(at + "/parent", "expected a group name");
                // Searches only what has been added so far, so file order matters: if "Drums"
                // names the parent "Music", "Music" has to be listed earlier.
                parent = mixer->FindGroup(g["parent"].get<std::string>());
                if (!parent) {
                    fail(at + "/parent", "unknown group '" + g["parent"].get<std::string>() +
                                             "' (a parent must be listed before its children)");
                }
            }
            // The slash is reserved because references are written as mixer/group and FindGroup
            // splits them at the first one. A name that the mixer can already find is refused, so
            // lookups by name stay unambiguous.
            if (groupName.empty() || groupName.find('/') != std::string::npos ||
                mixer->FindGroup(groupName)) {
                fail(at + "/name",
                     "group name '" + groupName + "' is empty, has a '/' or is taken");
            }
            auto group = mixer->AddGroup(groupName, parent);
            if (g.contains("volume")) {
                const auto& v = g["volume"];
                // Both limits are allowed. The comparison is made in double, before the value is
                // narrowed to float.
                if (!v.is_number() || v.get<double>() < kAudioMinDecibels ||
                    v.get<double>() > kAudioMaxDecibels) {
                    fail(at + "/volume", "expected decibels from -80 to 20");
                }
                group->setVolumeDecibels(v.get<float>());
            }
        }
    }

    if (doc.contains("exposed")) {
        const auto& exposed = doc["exposed"];
        if (!exposed.is_object()) {
            fail("/exposed", std::string("expected an object, got ") + KindOf(exposed));
        }
        // Maps a parameter name to the group it controls; several parameters may name the same
        // group.
        for (const auto& [parameter, groupName] : exposed.items()) {
            const std::string at = "/exposed/" + parameter;
            if (!groupName.is_string()) fail(at, "expected a group name");
            auto group = mixer->FindGroup(groupName.get<std::string>());
            if (!group) fail(at, "unknown group '" + groupName.get<std::string>() + "'");
            if (parameter.empty()) fail(at, "empty parameter name");
            mixer->ExposeParameter(parameter, group);
        }
    }
    return mixer;
}

// Reads a mixer file. Failing to open it, malformed JSON and wrong content all surface as
// ContentError with the file's path, and a syntax error gives the byte offset as its place.
std::shared_ptr<AudioMixer> LoadAudioMixer(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw ContentError(path.string(), "", "cannot open the file");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(path.string(), "byte " + std::to_string(e.byte), "malformed JSON");
    }
    return AudioMixerFromJson(doc, path.string());
}

namespace AudioAssets {

// Adding a name again replaces the entry; code that already holds the earlier clip keeps it.
void AddClip(std::string name, std::shared_ptr<AudioClip> clip) {
    Assets().clips[std::move(name)] = std::move(clip);
}

void AddMixer(std::shared_ptr<AudioMixer> mixer) {
    if (!mixer) return;
    // The mixer's own name is the key, and the part before the slash in a group reference must
    // match it. A second mixer of that name replaces the first.
    const std::string name = mixer->name();
    Assets().mixers[name] = std::move(mixer);
}

std::shared_ptr<AudioClip> FindClip(const std::string& name) {
    const auto it = Assets().clips.find(name);
    return it == Assets().clips.end() ? nullptr : it->second;
}

std::shared_ptr<AudioMixer> FindMixer(const std::string& name) {
    const auto it = Assets().mixers.find(name);
    return it == Assets().mixers.end() ? nullptr : it->second;
}

// Splits at the first slash: "Main/Music/Drums" looks in mixer "Main" for "Music/Drums", then for
// "Master/Music/Drums", so the master prefix may be left out. A reference without a slash or with
// an unknown mixer gives null.
std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& reference) {
    const std::size_t slash = reference.find('/');
    if (slash == std::string::npos) return nullptr;
    const auto mixer = FindMixer(reference.substr(0, slash));
    if (!mixer) return nullptr;
    const std::string rest = reference.substr(slash + 1);
    if (auto group = mixer->FindGroup(rest)) return group;
    return mixer->FindGroup("Master/" + rest);
}

// Drops the library's references only; clips and mixers held elsewhere live on. The installed
// resolvers stay in place, and later clip requests read their files again.
void Clear() {
    Assets().clips.clear();
    Assets().mixers.clear();
}

}  // namespace AudioAssets

// Sets the resolvers for clips and mixer groups. The content root is stored inside the clip
// resolver, so calling this again with another root redirects later file reads, while clips
// already in the library are still found first.
void InstallAudioAssetLoaders(std::filesystem::path contentRoot) {
    AssetResolver<AudioClip>::Set(
        [root = std::move(contentRoot)](const std::string& path,
                                        std::string& error) -> std::shared_ptr<AudioClip> {
            // The library is asked before the path rules apply, so clips added in code can have
            // names that are not .wav paths.
            if (auto clip = AudioAssets::FindClip(path)) return clip;
            const std::filesystem::path relative(path);
            // A ".." part is refused wherever it stands, so "a/../b.wav" fails too even though it
            // would resolve inside the folder.
            if (relative.is_absolute() ||
                std::any_of(relative.begin(), relative.end(),
                            [](const std::filesystem::path& part) { return part == ".."; })) {
                error = "clip paths are relative to the content folder and stay inside it";
                return nullptr;
            }
            if (relative.extension() != ".wav") {
                error = "no clip of that name (clips are added in code or read from .wav files)";
                return nullptr;
            }
            WavLoadResult loaded = LoadWav((root / path).string());
            if (!loaded) {
                error = loaded.error;
                return nullptr;
            }
            // The key is the path as written, so "a.wav" and "./a.wav" are loaded as two separate
            // clips. Failed loads are not remembered and are tried again.
            AudioAssets::AddClip(path, loaded.clip);  // read once, shared after
            return loaded.clip;
        });
    AssetResolver<AudioMixerGroup>::Set(
        [](const std::string& reference, std::string& error) -> std::shared_ptr<AudioMixerGroup> {
            if (auto group = AudioAssets::FindGroup(reference)) return group;
            error = "no mixer group '" + reference + "' (write <mixer>/<group> of a known mixer)";
            return nullptr;
        });
}

}  // namespace tug
