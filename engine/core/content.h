#pragma once
// Reading authored JSON documents: files, scene documents and the builder shared by scenes and
// templates. Engine-internal; game code uses Template, Instantiate and SceneManager.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/content_error.h"

namespace tug {

class Scene;
class GameObject;
class LoadContext;
class Template;
struct TemplateNode;

/// Reads and parses a JSON file (comments allowed). Throws ContentError when the file cannot be
/// read or is malformed (with the line and column).
nlohmann::json ReadJsonFile(const std::filesystem::path& file);
/// Parses JSON text; `sourceName` names it in errors.
nlohmann::json ParseJsonText(std::string_view text, const std::string& sourceName);

/// Builds a scene document ({"roots": [...]}) into `scene`: roots attached, references
/// resolved. Hooks run when the World marks the scene loaded.
void BuildSceneDocument(const std::filesystem::path& file, Scene& scene);
/// Reads and builds a scene document without keeping anything (no hooks run), for validation.
/// Throws ContentError like BuildSceneDocument.
void CheckSceneDocument(const std::filesystem::path& file);

namespace detail {
/// Checks one object node of a document (the pointer of `ctx` is the node's place).
TemplateNode CompileNode(const nlohmann::json& node, LoadContext& ctx);
/// Builds a node's tree outside any scene (no hooks run); references stay pending in `ctx`.
GameObject* BuildNode(const TemplateNode& node, LoadContext& ctx);
/// Builds a template's tree outside any scene with its references resolved.
GameObject* BuildTemplate(const Template& t, LoadContext& ctx);
}  // namespace detail

}  // namespace tug
