/*
 * Turns JSON text into detached object trees in three passes: compiling checks each node and
 * stores it as a TemplateNode, building creates objects from those nodes, and resolving fills in
 * references once their targets exist. A LoadContext carries the current place for error messages,
 * the ids, the roots and the pending references between the passes. Roots have to be built and
 * registered before ResolveAll, because ids and paths are looked up there. Until a tree is
 * attached to a scene nothing else owns it, so the building functions delete what they made when a
 * step throws.
 */
#include "engine/core/content.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/internal.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"

namespace tug {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// LoadContext
// ---------------------------------------------------------------------------------------------

void LoadContext::DeferReference(const json& value, Assign assign, bool strict) {
    // Null queues nothing, so assign is not called and the field keeps the value it had.
    if (value.is_null()) return;
    if (!value.is_object()) {
        Fail("wrong type: expected {\"ref\": \"<id>\"}, {\"path\": \"A/B\"} or null" +
             detail::Got(value));
    }
    const auto ref = value.find("ref");
    const auto path = value.find("path");
    // The two tests are equal both when neither key is present and when both are, so one
    // comparison rejects both cases.
    if ((ref == value.end()) == (path == value.end())) {
        Fail("a reference needs exactly one of \"ref\" (a local id) or \"path\"");
    }
    // One of the two keys is known to be present, so a size of 1 proves there is nothing else.
    // Event calls pass strict as false because the same object also holds component, method and
    // arg.
    if (strict && value.size() != 1) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() != "ref" && it.key() != "path") {
                Scope s(*this, it.key());
                Fail("unknown key '" + it.key() + "' in a reference");
            }
        }
    }
    Pending p;
    p.assign = std::move(assign);
    if (ref != value.end()) {
        Scope s(*this, "ref");
        if (!ref->is_string()) Fail("wrong type: expected an id string" + detail::Got(*ref));
        p.id = ref->get<std::string>();
        // Saved while the Scope is open, so the place includes the key; by the time ResolveAll
        // reports a dangling id this scope is closed.
        p.where = pointer_;
    } else {
        Scope s(*this, "path");
        if (!path->is_string()) Fail("wrong type: expected a path string" + detail::Got(*path));
        p.path = path->get<std::string>();
        p.byPath = true;
        p.where = pointer_;
    }
    pending_.push_back(std::move(p));
}

void LoadContext::DefineId(const std::string& id, GameObject* object) {
    // emplace leaves an existing entry alone, so on a duplicate the iterator gives the first use,
    // whose place the error can name.
    auto [it, added] = ids_.emplace(id, IdEntry{object, pointer_});
    if (!added) Fail("duplicate id '" + id + "' (first used at " + it->second.where + ")");
}

// By default the path is relative to the first root, as in a template. With pathsFromRootName_
// set, as for scenes, the first segment selects the root: "/A/B/C" loses its leading slash, gives
// rootName "A" and searches for "B/C" below it. Returns null when nothing matches or no root was
// added.
GameObject* LoadContext::FindByPath(const std::string& path) const {
    if (roots_.empty()) return nullptr;
    if (!pathsFromRootName_) {
        Transform* t = roots_.front()->transform()->Find(path);
        return t != nullptr ? t->gameObject() : nullptr;
    }
    std::string_view rest = path;
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    const auto slash = rest.find('/');
    const std::string_view rootName = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // Root names need not be unique: a root with the right name that lacks the rest of the path is
    // passed over and the next one is tried.
    for (GameObject* root : roots_) {
        if (root->name() != rootName) continue;
        Transform* t = root->transform()->Find(rest);
        if (t != nullptr) return t->gameObject();
    }
    return nullptr;
}

// Works in two stages: the queued references are looked up and assigned, then the after_ callbacks
// run, so these can count on assigned references. A failed lookup leaves through FailAt before any
// callback has run.
void LoadContext::ResolveAll() {
    // Moved out before the loop, since an assign that defers another reference would otherwise
    // grow the vector being iterated. Such an addition stays in pending_ until another call.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) {
        GameObject* target = nullptr;
        if (p.byPath) {
            target = FindByPath(p.path);
            if (target == nullptr) {
                FailAt(p.where, "dangling reference: no object at path '" + p.path + "'");
            }
        } else {
            auto it = ids_.find(p.id);
            if (it == ids_.end()) {
                FailAt(p.where, "dangling reference: no object with id '" + p.id + "'");
            }
            target = it->second.object;
        }
        // assign returns an empty string on success, or the problem text when the object exists
        // but does not fit, such as one lacking the wanted component.
        std::string missing = p.assign(target);
        if (!missing.empty()) FailAt(p.where, missing);
    }
    auto after = std::move(after_);
    after_.clear();
    for (auto& fn : after) fn();
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

json ParseJsonText(std::string_view text, const std::string& sourceName) {
    try {
        return json::parse(text.begin(), text.end(), nullptr, true, true);
    } catch (const json::parse_error& e) {
        // Line and column of the byte where parsing stopped.
        int line = 1, column = 1;
        const std::size_t end = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string message = e.what();
        // Only a message that starts with the library's bracketed tag is cut, up to and including
        // "] ", which leaves the plain description.
        if (auto pos = message.find("] ");
            message.rfind("[json.exception", 0) == 0 && pos != std::string::npos) {
            message.erase(0, pos + 2);
        }
        throw ContentError(sourceName,
                           "line " + std::to_string(line) + ", column " + std::to_string(column),
                           "malformed JSON: " + message);
    } catch (const json::exception& e) {
        // Well-formed but unreadable, such as a number too large for any type (1e400).
        std::string message = e.what();
        if (auto pos = message.find("] "); pos != std::string::npos) message.erase(0, pos + 2);
        throw ContentError(sourceName, "document", "unreadable JSON: " + message);
    }
}

json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string(), "", "cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseJsonText(text.str(), file.string());
}

// ---------------------------------------------------------------------------------------------
// Compiling nodes
// ---------------------------------------------------------------------------------------------

namespace {

// The key stays part of the context's place while the codec runs, so its errors point at the
// value.
template <class T>
T ReadValue(const json& j, LoadContext& ctx, const char* key) {
    LoadContext::Scope s(ctx, key);
    T value{};
    FieldCodec<T>::Read(j, value, ctx);
    return value;
}

// Fails on the first key outside the allowed list, with the place set to that key and the allowed
// names joined as in "position, rotation, scale". This turns a misspelt key into an error instead
// of a silently ignored setting.
void CheckKeys(const json& j, LoadContext& ctx, std::initializer_list<const char*> allowed,
               const char* what) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) {
            std::string list;
            for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            LoadContext::Scope s(ctx, it.key());
            ctx.Fail("unknown key '" + it.key() + "' in " + what + "; expected one of " + list);
        }
    }
}

// Keys that are absent leave their optionals empty, and BuildNode then leaves that part of the
// object alone. That lets a node override just the scale of a nested template, for example.
void CompileTransform(const json& j, TemplateNode& node, LoadContext& ctx) {
    LoadContext::Scope s(ctx, "transform");
    if (!j.is_object()) ctx.Fail("wrong type: expected an object" + detail::Got(j));
    CheckKeys(j, ctx, {"position", "rotation", "scale"}, "a transform");
    if (auto it = j.find("position"); it != j.end()) {
        node.position = ReadValue<Vector3>(*it, ctx, "position");
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        node.rotation = ReadValue<Quaternion>(*it, ctx, "rotation");
    }
    if (auto it = j.find("scale"); it != j.end()) {
        LoadContext::Scope sc(ctx, "scale");
        // A single number scales uniformly: 2 becomes (2, 2, 2).
        if (it->is_number()) {
            const float v = it->get<float>();
            node.scale = Vector3{v, v, v};
        } else {
            Vector3 v{1.0f, 1.0f, 1.0f};
            FieldCodec<Vector3>::Read(*it, v, ctx);
            // A two-element scale must not flatten or alter depth, so z is set to 1 whatever the
            // codec left there: [2, 3] becomes (2, 3, 1).
            if (it->is_array() && it->size() == 2) v.z = 1.0f;
            node.scale = v;
        }
    }
}

void CompileRect(const json& j, TemplateNode& node, LoadContext& ctx) {
    LoadContext::Scope s(ctx, "rect");
    if (!j.is_object()) ctx.Fail("wrong type: expected an object" + detail::Got(j));
    CheckKeys(j, ctx, {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"},
              "a rect");
    // Set even when the object has no keys, so "rect": {} is enough to ask for a RectTransform.
    node.rect = true;
    auto read = [&](const char* key, std::optional<Vector2>& out) {
        if (auto it = j.find(key); it != j.end()) out = ReadValue<Vector2>(*it, ctx, key);
    };
    read("anchorMin", node.anchorMin);
    read("anchorMax", node.anchorMax);
    read("pivot", node.pivot);
    read("anchoredPosition", node.anchoredPosition);
    read("sizeDelta", node.sizeDelta);
}

// Resolves the type before the other keys, whatever their order, because field names can only be
// checked against it. Field values are stored unread: BuildNode decodes them once a component
// exists, so a value of the wrong type is reported there, using the pointer kept here.
TemplateComponent CompileComponent(const json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Fail("wrong type: expected a component {\"type\": ...}" + detail::Got(j));
    }
    TemplateComponent out;
    out.pointer = ctx.pointer();
    auto type = j.find("type");
    if (type == j.end()) ctx.Fail("missing 'type'");
    {
        LoadContext::Scope s(ctx, "type");
        if (!type->is_string()) ctx.Fail("wrong type: expected a type name" + detail::Got(*type));
        const auto name = type->get<std::string>();
        if (name == "Transform" || name == "RectTransform") {
            ctx.Fail("the transform is set with the node's \"transform\" and \"rect\" keys");
        }
        out.type = TypeRegistry::Find(name);
        // Implicit types get the same error as unregistered ones, so documents cannot add them by
        // name.
        if (out.type == nullptr || out.type->implicit()) {
            ctx.Fail("unknown type '" + name +
                     "' (not registered: is its module's Register...Types() called?)");
        }
        if (out.type->abstract()) ctx.Fail("type '" + name + "' is abstract");
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "type") continue;
        LoadContext::Scope s(ctx, it.key());
        // Handled before the field lookup, so "enabled" always means the component switch. Left
        // out, it stays empty and the component keeps its current state.
        if (it.key() == "enabled") {
            if (!it->is_boolean())
                ctx.Fail("wrong type: expected true or false" + detail::Got(*it));
            out.enabled = it->get<bool>();
            continue;
        }
        const FieldInfo* field = out.type->FindField(it.key());
        if (field == nullptr) {
            ctx.Fail("unknown field '" + it.key() + "' of " + out.type->name());
        }
        out.fields.emplace_back(field, it.value());
    }
    return out;
}

// One list for the whole process, without a lock, so template loads must not overlap on different
// threads.
std::vector<std::string>& IncludeStack() {
    static std::vector<std::string> stack;
    return stack;
}

}  // namespace

namespace detail {

// Compiles the node and, by recursion, its children, without creating any objects. The same
// context is passed down, so places grow with the depth, and the nested template is loaded first.
TemplateNode CompileNode(const json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("wrong type: expected an object node" + Got(j));
    CheckKeys(j, ctx,
              {"name", "id", "tag", "layer", "active", "transform", "rect", "components",
               "children", "template"},
              "an object node");
    TemplateNode node;
    node.pointer = ctx.pointer();
    if (auto it = j.find("template"); it != j.end()) {
        LoadContext::Scope s(ctx, "template");
        if (!it->is_string()) ctx.Fail("wrong type: expected a template path" + Got(*it));
        const auto path = it->get<std::string>();
        // Normalized so that different spellings of one path, such as "a/../b" and "b", compare
        // equal to the entry on the include stack.
        const auto file = Template::ResolvePath(path).lexically_normal();
        // With an error code the check returns false instead of throwing a filesystem error, so an
        // unreadable path is also reported as a missing template at this node.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            ctx.Fail("cannot find template '" + path + "' (looked for " + file.string() + ")");
        }
        const auto& stack = IncludeStack();
        // A file on the stack is still being compiled. If A includes B and B names A again,
        // loading it would never end, so it is refused here, at the node that closes the circle.
        if (std::find(stack.begin(), stack.end(), file.string()) != stack.end()) {
            ctx.Fail("template '" + path + "' includes itself");
        }
        node.nested = Template::Load(path);
    }
    if (auto it = j.find("name"); it != j.end())
        node.name = ReadValue<std::string>(*it, ctx, "name");
    if (auto it = j.find("id"); it != j.end()) node.id = ReadValue<std::string>(*it, ctx, "id");
    if (auto it = j.find("tag"); it != j.end()) node.tag = ReadValue<std::string>(*it, ctx, "tag");
    if (auto it = j.find("layer"); it != j.end()) node.layer = ReadValue<int>(*it, ctx, "layer");
    if (auto it = j.find("active"); it != j.end())
        node.active = ReadValue<bool>(*it, ctx, "active");
    if (auto it = j.find("transform"); it != j.end()) CompileTransform(*it, node, ctx);
    if (auto it = j.find("rect"); it != j.end()) CompileRect(*it, node, ctx);
    // Catches only a node that declares the rect itself; a nested template whose root already has
    // a RectTransform is known only in BuildNode, which checks again.
    if (node.rect && node.position) {
        LoadContext::Scope s(ctx, "transform");
        LoadContext::Scope p(ctx, "position");
        ctx.Fail("a node with \"rect\" is placed by rect.anchoredPosition, not transform.position");
    }
    if (auto it = j.find("components"); it != j.end()) {
        LoadContext::Scope s(ctx, "components");
        if (!it->is_array()) ctx.Fail("wrong type: expected an array of components" + Got(*it));
        for (std::size_t i = 0; i < it->size(); ++i) {
            LoadContext::Scope e(ctx, i);
            node.components.push_back(CompileComponent((*it)[i], ctx));
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        LoadContext::Scope s(ctx, "children");
        if (!it->is_array()) ctx.Fail("wrong type: expected an array of object nodes" + Got(*it));
        for (std::size_t i = 0; i < it->size(); ++i) {
            LoadContext::Scope e(ctx, i);
            node.children.push_back(CompileNode((*it)[i], ctx));
        }
    }
    return node;
}

// ---------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------

GameObject* BuildNode(const TemplateNode& node, LoadContext& ctx) {
    // Creates the object, applies the node's settings, then components, id and children. For a
    // nested template the same steps act as overrides on the finished copy, which is why settings
    // are applied only where present.
    GameObject* object = nullptr;
    if (node.nested) {
        // The template gets its own context, so its ids and paths resolve inside it and two copies
        // in one document do not clash over ids. The outer document cannot refer to ids defined
        // inside.
        LoadContext inner(node.nested->sourceName());
        object = BuildTemplate(*node.nested, inner);
    } else {
        object = ObjectAccess::NewDetached(node.name.value_or("GameObject"), node.rect);
    }
    // The object is still detached, so it has to be deleted here if a later step throws.
    try {
        if (node.name) object->setName(*node.name);
        if (node.tag) object->setTag(*node.tag);
        if (node.layer) object->setLayer(*node.layer);
        if (node.active) ObjectAccess::SetActiveSelfQuiet(*object, *node.active);
        if (node.rect) MakeRectTransform(*object);
        // Fetched after MakeRectTransform, so that it is the transform the object ends up with.
        Transform* t = object->transform();
        if (node.position) {
            if (auto* rt = dynamic_cast<RectTransform*>(t); rt != nullptr && !rt->isRootRect) {
                LoadContext::Place at(ctx, node.pointer + "/transform/position");
                ctx.Fail("'" + object->name() +
                         "' has a RectTransform: place it with rect.anchoredPosition");
            }
            t->setLocalPosition(*node.position);
        }
        if (node.rotation) t->setLocalRotation(*node.rotation);
        if (node.scale) t->setLocalScale(*node.scale);
        if (node.rect) {
            auto* rt = static_cast<RectTransform*>(object->transform());
            if (node.anchorMin) rt->anchorMin = *node.anchorMin;
            if (node.anchorMax) rt->anchorMax = *node.anchorMax;
            if (node.pivot) rt->pivot = *node.pivot;
            if (node.anchoredPosition) rt->anchoredPosition = *node.anchoredPosition;
            if (node.sizeDelta) rt->sizeDelta = *node.sizeDelta;
        }
        for (const auto& spec : node.components) {
            Component* c = nullptr;
            // On a nested template a spec first looks for a component of exactly that type and
            // changes the first match; a new one is added only if there is none.
            if (node.nested) {
                for (const auto& existing : object->components()) {
                    if (existing->type() == spec.type) {
                        c = existing.get();
                        break;
                    }
                }
            }
            if (c == nullptr) c = object->AddComponent(spec.type->Create(), spec.type);
            if (spec.enabled) ObjectAccess::SetEnabledQuiet(*c, *spec.enabled);
            for (const auto& [field, value] : spec.fields) {
                // Building runs after the compile scopes have closed, so the saved pointer is put
                // back to make a decoding error name the right component and field.
                LoadContext::Place at(ctx, spec.pointer);
                LoadContext::Scope f(ctx, field->name);
                field->read(*c, value, ctx);
            }
        }
        if (!node.id.empty()) {
            LoadContext::Place at(ctx, node.pointer + "/id");
            // For a nested template the id names the root of this copy.
            ctx.DefineId(node.id, object);
        }
        for (const auto& child : node.children) {
            GameObject* built = BuildNode(child, ctx);
            ObjectAccess::LinkDetached(built, object);
        }
    } catch (...) {
        // ctx may still hold ids and pending references for the deleted object, so it must not be
        // resolved after a throw.
        ObjectAccess::DeleteDetached(object);
        throw;
    }
    return object;
}

GameObject* BuildTemplate(const Template& t, LoadContext& ctx) {
    GameObject* root = BuildNode(t.root(), ctx);
    try {
        // The root has to be registered first, since path lookups start from it. The caller owns
        // the tree returned.
        ctx.AddRoot(root);
        ctx.ResolveAll();
    } catch (...) {
        ObjectAccess::DeleteDetached(root);
        throw;
    }
    return root;
}

// Templates being parsed, outermost first (include cycles are reported, not followed).
void PushInclude(std::string file) {
    // CompileNode compares whole strings, so the file must be pushed in the same normalized form
    // it uses.
    IncludeStack().push_back(std::move(file));
}
void PopInclude() {
    // Needs one earlier PushInclude for each call, as pop_back on an empty vector is undefined.
    IncludeStack().pop_back();
}

bool IsBeingLoaded(const std::string& file) {
    const auto& stack = IncludeStack();
    return std::find(stack.begin(), stack.end(), file) != stack.end();
}

}  // namespace detail

namespace {
/// The roots of a scene document, built outside any scene with references resolved.
std::vector<GameObject*> BuildSceneRoots(const std::filesystem::path& file) {
    const json doc = ReadJsonFile(file);
    LoadContext ctx(file.string());
    ctx.setPathsFromRootName(true);
    if (!doc.is_object()) ctx.Fail("wrong type: expected {\"roots\": [...]}" + detail::Got(doc));
    CheckKeys(doc, ctx, {"roots"}, "a scene document");
    auto roots = doc.find("roots");
    if (roots == doc.end()) ctx.Fail("missing 'roots'");
    // All nodes are compiled before any is built, so an error of layout or naming is raised while
    // there are no objects to delete.
    std::vector<TemplateNode> nodes;
    {
        LoadContext::Scope s(ctx, "roots");
        if (!roots->is_array()) {
            ctx.Fail("wrong type: expected an array of object nodes" + detail::Got(*roots));
        }
        for (std::size_t i = 0; i < roots->size(); ++i) {
            LoadContext::Scope e(ctx, i);
            nodes.push_back(detail::CompileNode((*roots)[i], ctx));
        }
    }
    std::vector<GameObject*> built;
    try {
        for (const auto& node : nodes) {
            built.push_back(detail::BuildNode(node, ctx));
            ctx.AddRoot(built.back());
        }
        // Runs after the last root is added, which lets an object under one root refer to another
        // root that comes later in the document.
        ctx.ResolveAll();
    } catch (...) {
        // A root that failed inside BuildNode was deleted there and never reached this list, so
        // nothing is deleted twice.
        for (GameObject* root : built) detail::ObjectAccess::DeleteDetached(root);
        throw;
    }
    return built;
}
}  // namespace

void BuildSceneDocument(const std::filesystem::path& file, Scene& scene) {
    // The full document is built and resolved before the first Attach, so a content error leaves
    // the scene without any of its roots.
    for (GameObject* root : BuildSceneRoots(file)) {
        detail::ObjectAccess::Attach(root, nullptr, &scene);
    }
}

void CheckSceneDocument(const std::filesystem::path& file) {
    // Goes through the same compile, build and resolve steps as a real load, so it also finds
    // dangling references and bad field values.
    for (GameObject* root : BuildSceneRoots(file)) detail::ObjectAccess::DeleteDetached(root);
}

}  // namespace tug
