#pragma once
// Material: a named set of shader properties (floats, ints, colours, vectors) a renderer draws
// with. The 2D backends read "_Color" (tint, default white); other properties are kept for the
// code that sets and reads them.
//
// In data a material is a path to content/<path>.json:
//   {"name": "OutlineFill", "shader": "Outline/Fill",
//    "floats": {"_OutlineWidth": 2}, "ints": {"_ZTest": 4}, "colors": {"_OutlineColor": "#FF0000"}}
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/field_codec.h"
#include "engine/math/vector.h"

namespace tug {

class Material {
  public:
    Material() = default;
    explicit Material(std::string materialName, std::string shaderName = "Sprites/Default")
        : name(std::move(materialName)), shader(std::move(shaderName)) {}

    std::string name;
    /// Name of the shader the material was authored for.
    std::string shader = "Sprites/Default";
    int renderQueue = 2000;

    void SetFloat(std::string_view property, float value) {
        floats_[std::string(property)] = value;
    }
    /// 0 when the material has no such float.
    float GetFloat(std::string_view property) const;
    void SetInt(std::string_view property, int value) { ints_[std::string(property)] = value; }
    int GetInt(std::string_view property) const;
    void SetColor(std::string_view property, Color value) {
        colors_[std::string(property)] = value;
    }
    /// Clear black when the material has no such colour.
    Color GetColor(std::string_view property) const;
    void SetVector(std::string_view property, Vector4 value) {
        vectors_[std::string(property)] = value;
    }
    Vector4 GetVector(std::string_view property) const;
    /// True when any property of that name is set.
    bool HasProperty(std::string_view property) const;

    /// The "_Color" property; white when unset.
    Color color() const;
    void setColor(Color value) { SetColor("_Color", value); }

    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, int, std::less<>>& ints() const { return ints_; }
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }

    /// Reads content/<path>.json (cached while in use); null with `error` set.
    static std::shared_ptr<Material> Load(const std::string& path, std::string& error);
    /// Reads a material document; throws ContentError naming `source` and the place.
    static std::shared_ptr<Material> Parse(const nlohmann::json& document,
                                           const std::string& source);

  private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Vector4, std::less<>> vectors_;
};

/// Sets AssetResolver<Material> to Material::Load (done by RegisterRenderTypes).
void UseMaterialFiles();

}  // namespace tug
