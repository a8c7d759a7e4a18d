/*
 * Holds one process-wide ordered list of layer names, in which a name's position is its sorting
 * value. SetLayers replaces the list but keeps "Default" in it, so that GetLayerValueFromName has
 * a fallback for unknown names.
 */
#include "engine/render/sorting_layer.h"

#include <algorithm>
#include <set>

#include "engine/log/log.h"

namespace tug {
namespace {

struct Layers {
    std::vector<std::string> names{"Background", "Default", "Foreground", "UI"};
    std::set<std::string, std::less<>> warned;
};

Layers& State() {
    static Layers layers;
    return layers;
}

int IndexOf(std::string_view name) {
    const auto& names = State().names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

int SortingLayer::GetLayerValueFromName(std::string_view name) {
    int index = IndexOf(name);
    if (index >= 0) return index;
    Layers& state = State();
    // Each unknown name is reported once, so repeated lookups do not flood the log.
    if (state.warned.find(name) == state.warned.end()) {
        state.warned.emplace(name);
        std::string known;
        for (const auto& n : state.names) known += (known.empty() ? "" : ", ") + n;
        Log::Warningf(
            "RENDER: unknown sorting layer \"{}\"; sorting it as \"Default\" (layers: {})", name,
            known);
    }
    return IndexOf("Default");
}

bool SortingLayer::Exists(std::string_view name) {
    return IndexOf(name) >= 0;
}

void SortingLayer::SetLayers(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end()) {
        names.emplace_back("Default");
    }
    State().names = std::move(names);
    // A name missing from the old list may exist now, and one that is still missing deserves a
    // warning that shows the new list.
    State().warned.clear();
}

const std::vector<std::string>& SortingLayer::layers() {
    return State().names;
}

}  // namespace tug
