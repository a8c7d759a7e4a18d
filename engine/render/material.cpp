/*
 * Stores shader properties by name and builds materials from JSON documents. Each value type has
 * its own map, and the getters share one lookup that falls back to a default, so reading an unset
 * property is not an error. Load goes through the shared JSON asset loader with a cache of weak
 * pointers, and UseMaterialFiles connects that path to the asset resolver.
 */
#include "engine/render/material.h"

#include <fstream>

#include "engine/core/world.h"
#include "engine/render/json_asset_file.h"

namespace tug {
namespace {

template <class Map, class T>
T Lookup(const Map& map, std::string_view key, T fallback) {
    // The maps use std::less<>, so a string_view is looked up without building a std::string.
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

std::map<std::string, std::weak_ptr<Material>>& Cache() {
    // Weak pointers let a material die with its last user; the cache alone does not keep it alive.
    static std::map<std::string, std::weak_ptr<Material>> cache;
    return cache;
}

}  // namespace

float Material::GetFloat(std::string_view property) const {
    return Lookup(floats_, property, 0.0f);
}

int Material::GetInt(std::string_view property) const {
    // Only the int map is searched, so a value stored with SetFloat under the same name still
    // reads as 0 here.
    return Lookup(ints_, property, 0);
}

Color Material::GetColor(std::string_view property) const {
    return Lookup(colors_, property, Color::clear());
}

Vector4 Material::GetVector(std::string_view property) const {
    return Lookup(vectors_, property, Vector4{});
}

bool Material::HasProperty(std::string_view property) const {
    return floats_.find(property) != floats_.end() || ints_.find(property) != ints_.end() ||
           colors_.find(property) != colors_.end() || vectors_.find(property) != vectors_.end();
}

Color Material::color() const {
    // Differs from GetColor("_Color") when unset: white leaves a tinted sprite unchanged, whereas
    // clear would make it vanish.
    return Lookup(colors_, std::string_view("_Color"), Color::white());
}

// Starts from a default material, so a key left out of the document keeps its default, such as
// renderQueue 2000.
std::shared_ptr<Material> Material::Parse(const nlohmann::json& document,
                                          const std::string& source) {
    LoadContext ctx(source);
    if (!document.is_object()) ctx.Fail("wrong type: expected a material object");
    auto material = std::make_shared<Material>();
    for (auto it = document.begin(); it != document.end(); ++it) {
        // Scopes nest with the document, so a failure inside a property can be placed by group and
        // property name.
        LoadContext::Scope scope(ctx, it.key());
        const std::string& key = it.key();
        const nlohmann::json& value = it.value();
        if (key == "name") {
            FieldCodec<std::string>::Read(value, material->name, ctx);
        } else if (key == "shader") {
            FieldCodec<std::string>::Read(value, material->shader, ctx);
        } else if (key == "renderQueue") {
            FieldCodec<int>::Read(value, material->renderQueue, ctx);
        } else if (key == "floats" || key == "ints" || key == "colors") {
            if (!value.is_object()) ctx.Fail("wrong type: expected an object of properties");
            for (auto p = value.begin(); p != value.end(); ++p) {
                LoadContext::Scope inner(ctx, p.key());
                if (key == "floats") {
                    float v = 0.0f;
                    FieldCodec<float>::Read(p.value(), v, ctx);
                    material->SetFloat(p.key(), v);
                } else if (key == "ints") {
                    int v = 0;
                    FieldCodec<int>::Read(p.value(), v, ctx);
                    material->SetInt(p.key(), v);
                } else {
                    Color v = Color::white();
                    FieldCodec<Color>::Read(p.value(), v, ctx);
                    material->SetColor(p.key(), v);
                }
            }
        } else {
            // Unknown keys are errors, so a misspelt one is not silently ignored. This includes
            // "vectors": vector properties can be set only from code.
            ctx.Fail("unknown field '" + key +
                     "' in a material (name, shader, renderQueue, floats, ints, colors)");
        }
    }
    return material;
}

std::shared_ptr<Material> Material::Load(const std::string& path, std::string& error) {
    return detail::LoadJsonAsset<Material>(path, "material", Cache(), error);
}

void UseMaterialFiles() {
    // The resolver holds one loader for this type; this one passes the caller's error string
    // straight through to Load.
    AssetResolver<Material>::Set(
        [](const std::string& path, std::string& error) { return Material::Load(path, error); });
}

}  // namespace tug
