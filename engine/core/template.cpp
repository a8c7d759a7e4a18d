/*
 * JSON documents become shared, read-only templates here, and templates become live objects. Load
 * turns a path into a file name, which serves as both cache key and source name, and hands the
 * parsed JSON to Parse, which compiles it and test-builds one copy. While Parse runs, the source
 * name stays on an include stack, so a nested load of the same file is recognised as a cycle.
 * Instantiate repeats the build and attaches the result to a parent or a scene.
 */
#include "engine/core/template.h"

#include <unordered_map>

#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/internal.h"
#include "engine/core/world.h"

namespace tug {

namespace detail {
void PushInclude(std::string file);
void PopInclude();
bool IsBeingLoaded(const std::string& file);
}  // namespace detail

namespace {
std::unordered_map<std::string, std::shared_ptr<const Template>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const Template>> cache;
    return cache;
}
}  // namespace

std::filesystem::path Template::ResolvePath(std::string_view path) {
    std::filesystem::path p{std::string(path)};
    // "templates/Popup" becomes "templates/Popup.json", but "Popup.v2" already has an extension,
    // ".v2", and is left as it is.
    if (!p.has_extension()) p += ".json";
    if (p.is_relative()) p = World::ContentRoot() / p;
    // Normalising is done on the text alone, so "a/../b.json" and "b.json" share one cache entry
    // without touching the disk.
    return p.lexically_normal();
}

void Template::ClearCache() {
    // Only the cache's references are dropped; a template still held elsewhere stays alive.
    Cache().clear();
}

std::shared_ptr<const Template> Template::Load(std::string_view path) {
    const auto file = ResolvePath(path);
    const std::string key = file.string();
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    // A document enters the cache only after Parse returns, so one still being parsed is missed by
    // the lookup above and has to be caught here, or a cycle would recurse without end.
    if (detail::IsBeingLoaded(key)) {
        throw ContentError(key, "", "the template includes itself");
    }
    const nlohmann::json document = ReadJsonFile(file);
    auto t = Parse(document, key);
    Cache()[key] = t;
    return t;
}

std::shared_ptr<const Template> Template::Parse(std::string_view jsonText, std::string sourceName) {
    const nlohmann::json document = ParseJsonText(jsonText, sourceName);
    return Parse(document, std::move(sourceName));
}

std::shared_ptr<const Template> Template::Parse(const nlohmann::json& document,
                                                std::string sourceName) {
    auto t = std::make_shared<Template>();
    t->sourceName_ = sourceName;
    detail::PushInclude(sourceName);
    try {
        LoadContext ctx(sourceName);
        t->root_ = detail::CompileNode(document, ctx);
        // Build one copy to check every field value and reference now rather than at first use.
        LoadContext check(sourceName);
        detail::ObjectAccess::DeleteDetached(detail::BuildTemplate(*t, check));
    } catch (...) {
        // The include stack must be popped on failure too, or a later load of this file would be
        // taken for a cycle.
        detail::PopInclude();
        throw;
    }
    detail::PopInclude();
    return t;
}

void FieldCodec<std::shared_ptr<const Template>>::Read(const nlohmann::json& j,
                                                       std::shared_ptr<const Template>& out,
                                                       LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_string()) ctx.Fail("wrong type: expected a template path" + detail::Got(j));
    const auto path = j.get<std::string>();
    const auto file = Template::ResolvePath(path);
    std::error_code ec;
    // With the error code overload, a file system error counts as "not a file" instead of throwing
    // its own exception.
    if (!std::filesystem::is_regular_file(file, ec)) {
        ctx.Fail("cannot find template '" + path + "' (looked for " + file.string() + ")");
    }
    if (detail::IsBeingLoaded(file.string())) {
        ctx.Fail("template '" + path + "' refers to itself");
    }
    out = Template::Load(path);
}

GameObject* Instantiate(const Template& original, Transform* parent) {
    World& world = World::Current();
    LoadContext ctx(original.sourceName());
    GameObject* root = detail::BuildTemplate(original, ctx);
    // A scene is passed only for a root; under a parent the new object belongs wherever that
    // parent does.
    detail::ObjectAccess::Attach(root, parent,
                                 parent != nullptr ? nullptr : world.sceneForNewObjects());
    return root;
}

}  // namespace tug
