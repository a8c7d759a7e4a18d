#pragma once
// Templates (prefabs): stored object trees read from JSON documents under the content root.
//
//   auto popup = Template::Load("templates/PopupManager");   // cached by path
//   GameObject* instance = Instantiate(*popup, canvas->transform());
//
// Instantiate builds the whole tree with every field set and every reference pointing into the
// new tree, then runs Awake/OnEnable of its active parts before it returns. A bad document
// throws ContentError (file, JSON pointer, problem) when it is loaded, not when it is used: a
// template is checked by building one throw-away copy (so component constructors must not
// have side effects). The format is described in docs/content-format.md.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/reflect.h"

namespace tug {

class Template;

/// One component of a node: its type and the field values to set.
struct TemplateComponent {
    const TypeInfo* type = nullptr;
    std::optional<bool> enabled;
    std::string pointer;  // where it stands in the document
    std::vector<std::pair<const FieldInfo*, nlohmann::json>> fields;
};

/// One object of a document, checked and ready to build.
struct TemplateNode {
    std::string pointer;
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vector3> position;
    std::optional<Quaternion> rotation;
    std::optional<Vector3> scale;
    bool rect = false;
    std::optional<Vector2> anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
    /// Set for an instance of another template ({"template": "path"}); the other keys then
    /// override its root (components of a type it has are updated, others added).
    std::shared_ptr<const Template> nested;
};

class Template {
  public:
    /// Loads (once) the template at `path`, relative to the content root (".json" optional).
    /// Throws ContentError when the file is missing or bad.
    static std::shared_ptr<const Template> Load(std::string_view path);
    /// Checks and compiles a document; `sourceName` is used in error messages.
    static std::shared_ptr<const Template> Parse(const nlohmann::json& document,
                                                 std::string sourceName);
    static std::shared_ptr<const Template> Parse(std::string_view jsonText, std::string sourceName);
    static std::shared_ptr<const Template> Parse(const char* jsonText, std::string sourceName) {
        return Parse(std::string_view(jsonText), std::move(sourceName));
    }
    static std::shared_ptr<const Template> Parse(const std::string& jsonText,
                                                 std::string sourceName) {
        return Parse(std::string_view(jsonText), std::move(sourceName));
    }
    /// Forgets every loaded template (the next Load reads the file again).
    static void ClearCache();
    /// The file `Load(path)` reads.
    static std::filesystem::path ResolvePath(std::string_view path);

    const std::string& sourceName() const { return sourceName_; }
    /// The root object's name.
    std::string name() const { return root_.name.value_or("GameObject"); }
    const TemplateNode& root() const { return root_; }

  private:
    std::string sourceName_;
    TemplateNode root_;
};

/// Template fields are written as a path string (relative to the content root).
template <>
struct FieldCodec<std::shared_ptr<const Template>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<const Template>& out,
                     LoadContext& ctx);
};

}  // namespace tug
