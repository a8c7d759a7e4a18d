/*
 * Checks the JSON documents of a content folder and gathers the mistakes it finds in one list of
 * ContentProblem. ValidateContent reads the level catalogue first, because that tells which
 * template files are levels and with what number, and then passes the template and scene documents
 * to CheckDocument. There DocumentCheck walks the raw JSON and can report many problems, after
 * which the engine's loader runs and adds its first error if the walk has not reported that place.
 * This order matters, since duplicates are found by comparing against the list so far. Places are
 * JSON pointers, which DocumentCheck also translates into object paths for the reader.
 */
#include "apps/tug/validate.h"

#include "apps/tug/reference.h"
#include "apps/tug/validate_contrast.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "audio/sound_assets.h"
#include "engine/audio/audio_assets.h"
#include "engine/core/content.h"
#include "engine/core/content_error.h"
#include "engine/core/reflect.h"
#include "engine/core/template.h"
#include "engine/core/world.h"

namespace tug {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Folders holding templates; scenes/ holds scene documents. The catalogue is checked on its own.
const char* const kTemplateFolders[] = {"levels", "icons",     "popups",   "effects",
                                        "pools",  "templates", "resources"};
const char* const kSceneFolder = "scenes";
// Serves both as the location below the content root and as the file name shown in problems.
const char* const kCatalogue = "levels/catalogue.json";

// Gives forward slashes, which the "levels/" test in CheckDocument and the comparisons of file
// names depend on. A file outside the root, or one whose relative path cannot be worked out, keeps
// its full path.
std::string Relative(const fs::path& file, const fs::path& root) {
    std::error_code ec;
    fs::path rel = fs::relative(file, root, ec);
    if (ec || rel.empty() || rel.native().rfind("..", 0) == 0) return file.generic_string();
    return rel.generic_string();
}

// JSON pointers use '/' as separator and '~' as escape sign, so both are replaced inside a key:
// "a/b~c" becomes "a~1b~0c".
std::string Escape(const std::string& token) {
    std::string out;
    for (char c : token) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

// Adds one key to a pointer, escaped so that a slash in the key does not look like another level.
std::string Join(const std::string& pointer, const std::string& token) {
    return pointer + "/" + Escape(token);
}
// The form for array elements: Join("/roots", 2) gives "/roots/2". Digits need no escaping.
std::string Join(const std::string& pointer, std::size_t index) {
    return pointer + "/" + std::to_string(index);
}

bool ArgFits(MethodInfo::Arg arg, const json& value) {
    switch (arg) {
        // No value fits a method without an argument; CheckEventCall reports that case with its
        // own message.
        case MethodInfo::Arg::None:
            return false;
        case MethodInfo::Arg::Bool:
            return value.is_boolean();
        case MethodInfo::Arg::Int:
            // A float is accepted when it holds a whole number: 3.0 survives the round trip
            // through long long, while 3.5 comes back as 3 and is refused.
            return value.is_number_integer() ||
                   (value.is_number_float() &&
                    value.get<double>() ==
                        static_cast<double>(static_cast<long long>(value.get<double>())));
        case MethodInfo::Arg::Float:
            return value.is_number();
        case MethodInfo::Arg::String:
            return value.is_string();
    }
    // The switch has no default; this covers a value outside the enumeration.
    return false;
}

/// True when one JSON pointer lies inside the other (or they are the same place).
bool Overlaps(const std::string& a, const std::string& b) {
    // The character after the prefix must be a slash, so "/children/1" contains "/children/1/name"
    // but not "/children/10". An empty outer pointer is the document root and contains every other
    // pointer.
    auto inside = [](const std::string& inner, const std::string& outer) {
        return inner.compare(0, outer.size(), outer) == 0 &&
               (inner.size() == outer.size() || inner[outer.size()] == '/');
    };
    return inside(a, b) || inside(b, a);
}

/// True for a document shaped like an object node; other JSON files under the template folders
/// are assets (pools, materials) checked through the fields that name them.
/// For "cannot load 'PATH': FILE: ...", the file under `root` whose problem stopped the load.
std::string NestedFile(const std::string& problem, const fs::path& root) {
    static const std::string kCannotLoad = "cannot load '";
    if (problem.rfind(kCannotLoad, 0) != 0) return "";
    // The file name lies between the quote that closes PATH and the next ": ". With root /c,
    // "cannot load 'x': /c/levels/a.json: bad" gives "levels/a.json". Text of another shape gives
    // "", which ValidateContent takes as no nested cause.
    const std::size_t start = problem.find("': ");
    if (start == std::string::npos) return "";
    const std::size_t end = problem.find(": ", start + 3);
    if (end == std::string::npos) return "";
    return Relative(fs::path(problem.substr(start + 3, end - start - 3)), root);
}

// A single one of these keys is enough to count as an object node. CheckDocument skips a document
// outside scenes/ that has none of them, so neither the walk nor the template loader sees it.
bool LooksLikeTemplate(const json& doc) {
    if (!doc.is_object()) return true;  // the loader says what is wrong
    for (const char* key : {"name", "components", "children", "template", "rect", "transform"}) {
        if (doc.contains(key)) return true;
    }
    return false;
}

/// One document being checked: its JSON, its ids and the problems found so far.
class DocumentCheck {
  public:
    // Keeps references to the root, the document and the problem list, so the three must outlive
    // this object. The file name is copied.
    DocumentCheck(const fs::path& root, std::string file, const json& doc, bool scene,
                  std::vector<ContentProblem>& out)
        : root_(root), file_(std::move(file)), doc_(doc), scene_(scene), out_(out) {}

    // Collects the ids and object paths of the whole document before checking a node, because a
    // reference may name an object that comes later. CheckLevelShape and ObjectAt also depend on
    // what this call gathers.
    void Run() {
        if (scene_) {
            auto roots = doc_.find("roots");
            if (roots == doc_.end() || !roots->is_array()) return;  // the loader reports it
            for (std::size_t i = 0; i < roots->size(); ++i) {
                CollectIds((*roots)[i], Join("/roots", i), "");
            }
            for (std::size_t i = 0; i < roots->size(); ++i) {
                CheckNode((*roots)[i], Join("/roots", i), "");
            }
        } else {
            // A template's root node has the empty pointer, so its children start at
            // "/children/0".
            CollectIds(doc_, "", "");
            CheckNode(doc_, "", "");
        }
    }

    /// The object path of the node that holds the JSON pointer `where`.
    std::string ObjectAt(const std::string& where) const {
        // The node with the longest matching pointer wins. "/children/1/components/0/type" lies
        // under both "" and "/children/1", and the second is the nearer owner. A place in a scene
        // outside its root objects gives an empty path.
        std::string best;
        std::size_t bestLength = 0;
        for (const auto& [pointer, path] : paths_) {
            // The same boundary rule as in Overlaps, here in one direction: "/children/10" is not
            // inside "/children/1".
            const bool prefix = where.compare(0, pointer.size(), pointer) == 0 &&
                                (where.size() == pointer.size() || where[pointer.size()] == '/');
            if (prefix && pointer.size() >= bestLength) {
                best = path;
                bestLength = pointer.size();
            }
        }
        return best;
    }

    /// A catalogued level's shape: start screen, playing field, Play and (above 1) the hint.
    void CheckLevelShape(int number) {
        // Run must have come first, since resolving the Play fields uses the collected ids.
        if (!doc_.is_object()) return;
        auto problem = [&](const std::string& where, std::string text) {
            Report(where, std::move(text));
        };
        auto children = doc_.find("children");
        // Stops here on failure because the code below indexes the first two children directly.
        if (children == doc_.end() || !children->is_array() || children->size() < 2) {
            problem("/children",
                    "a level needs the start screen as its first child and the "
                    "playing field as its second");
            return;
        }
        const json& start = (*children)[0];
        const json& field = (*children)[1];
        // A missing "active" counts as true, so the start screen may leave it out.
        if (start.is_object() && start.value("active", true) == false) {
            problem("/children/0/active", "the start screen (first child) must be active");
        }
        // With the same default, the playing field must state false explicitly; leaving the key
        // out is a problem.
        if (!field.is_object() || field.value("active", true) != false) {
            problem("/children/1", "the playing field (second child) must be stored inactive");
        }
        // Play: on the start screen, on an object with a collider, naming both children.
        std::vector<std::pair<const json*, std::string>> plays;
        FindComponents(start, "/children/0", "Play", plays);
        if (plays.empty()) {
            problem("/children/0", "no Play component on the start screen");
        }
        for (const auto& [node, pointer] : plays) {
            bool collider = false;
            const json* play = nullptr;
            std::string playPointer;
            // Indexing a const json needs the key to exist. It does, because FindComponents
            // returns only nodes that have a components array.
            const auto& comps = (*node)["components"];
            for (std::size_t i = 0; i < comps.size(); ++i) {
                const json& c = comps[i];
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
                const TypeInfo* t = TypeRegistry::Find(c["type"].get<std::string>());
                // Asks the type registry instead of comparing names, so types derived from
                // Collider2D count as well.
                if (t != nullptr && t->IsA("Collider2D")) collider = true;
                // If an object holds several Play components, the last one is the one checked
                // below.
                if (c["type"] == "Play") {
                    play = &c;
                    playPointer = Join(Join(pointer, "components"), i);
                }
            }
            if (!collider) {
                problem(pointer, "the start object has no 2D collider to take the tap");
            }
            if (play == nullptr) continue;
            // The first two fields must name a particular child of the level. A null target means
            // that the field just has to be set.
            const std::pair<const char*, const json*> expected[] = {{"StartGameplay", &start},
                                                                    {"Gameplay", &field},
                                                                    {"Open", nullptr},
                                                                    {"End", nullptr}};
            for (const auto& [name, target] : expected) {
                auto f = play->find(name);
                if (f == play->end() || f->is_null()) {
                    problem(playPointer, std::string("Play.") + name + " is not set");
                    continue;
                }
                const json* resolved = Resolve(*f);
                // The comparison is by address, so another node with equal content does not pass.
                // A reference that resolves to nothing is left to the walk and gives no second
                // problem here.
                if (target != nullptr && resolved != nullptr && resolved != target) {
                    problem(Join(playPointer, name),
                            std::string("Play.") + name + " must name the level's " +
                                (target == &start ? "first child (the start screen)"
                                                  : "second child (the playing field)"));
                }
            }
        }
        // The hint holder: one object tagged "Help object" whose first child is the hint.
        if (number > 1) {
            // Level 1 may lack a hint holder; the rules below start at level 2.
            std::vector<std::pair<const json*, std::string>> helpers;
            FindTagged(field, "/children/1", "Help object", helpers);
            if (helpers.empty()) {
                problem("/children/1",
                        "no object tagged 'Help object' in the playing field (every "
                        "level above 1 needs one for the hint)");
            } else if (helpers.size() > 1) {
                // Points at the second holder in document order. A third adds no further problem
                // of this kind, but the loop below still looks at the hint of each holder.
                problem(helpers[1].second,
                        "a second object tagged 'Help object'; the hint "
                        "button finds only one");
            }
            for (const auto& [node, pointer] : helpers) {
                auto kids = node->find("children");
                if (kids == node->end() || !kids->is_array() || kids->empty()) {
                    problem(pointer, "the 'Help object' has no first child (the hint)");
                } else if ((*kids)[0].is_object() && (*kids)[0].value("active", true) != false) {
                    problem(Join(pointer, "children") + "/0",
                            "the hint (first child of the 'Help object') must be stored inactive");
                }
            }
        }
    }

  private:
    // Looks up the owning object for the place, so callers pass just the pointer and the text.
    void Report(const std::string& where, std::string problem) {
        out_.push_back({file_, ObjectAt(where), where, std::move(problem)});
    }

    // ---- names, ids and paths ----

    /// The JSON of a template named by path, or null when it cannot be read.
    const json* TemplateJson(const json& node) const {
        // Null also covers a node without a template name, so callers need just one test before
        // falling back to the node's own data.
        auto it = node.find("template");
        if (it == node.end() || !it->is_string()) return nullptr;
        return LoadTemplateJson(it->get<std::string>());
    }
    const json* LoadTemplateJson(const std::string& path) const {
        // One cache serves all checkers and lasts as long as the process. Its key holds the root,
        // so the same relative name under two roots stays apart. A failed read is stored as null
        // and not tried again.
        static std::map<std::string, std::unique_ptr<json>> cache;
        fs::path file = root_ / path;
        // The extension may be left out: "popups/a" becomes "popups/a.json". The += adds text to
        // the name, whereas / would add a folder level.
        if (file.extension() != ".json") file += ".json";
        const std::string key = file.string();
        auto hit = cache.find(key);
        if (hit == cache.end()) {
            std::unique_ptr<json> loaded;
            try {
                // A read error is swallowed, since this lookup only serves names, children and
                // components. The node is then treated as if it named no template.
                loaded = std::make_unique<json>(ReadJsonFile(file));
            } catch (const std::exception&) {
            }
            hit = cache.emplace(key, std::move(loaded)).first;
        }
        return hit->second.get();
    }

    // The node's own name comes first, then that of its template, followed through nested
    // templates, and finally "GameObject". Object paths and path references both use this rule, so
    // they agree on what an object is called.
    std::string NameOf(const json& node) const {
        if (!node.is_object()) return "GameObject";
        if (auto n = node.find("name"); n != node.end() && n->is_string()) {
            return n->get<std::string>();
        }
        if (const json* t = TemplateJson(node)) return NameOf(*t);
        return "GameObject";
    }

    /// Children of a node in sibling order, an instance's own after its template's.
    std::vector<const json*> ChildrenOf(const json& node) const {
        // The order matters to FollowPath, which takes the first child with a matching name; a
        // template's child therefore hides an instance's own child of the same name.
        std::vector<const json*> out;
        if (!node.is_object()) return out;
        if (const json* t = TemplateJson(node)) out = ChildrenOf(*t);
        if (auto c = node.find("children"); c != node.end() && c->is_array()) {
            for (const auto& child : *c) out.push_back(&child);
        }
        return out;
    }

    // Descends only through children written in this document, not those from a template, so each
    // recorded pointer is a real place in this file.
    void CollectIds(const json& node, const std::string& pointer, const std::string& parent) {
        if (!node.is_object()) return;
        const std::string path = parent.empty() ? NameOf(node) : parent + "/" + NameOf(node);
        // Recorded even for nodes without an id, because ObjectAt needs a path for each of them.
        paths_.emplace_back(pointer, path);
        if (auto id = node.find("id"); id != node.end() && id->is_string()) {
            // emplace keeps the first node when an id occurs twice, so references resolve to that
            // one.
            ids_.emplace(id->get<std::string>(), &node);  // duplicates: the loader reports them
        }
        if (auto c = node.find("children"); c != node.end() && c->is_array()) {
            for (std::size_t i = 0; i < c->size(); ++i) {
                CollectIds((*c)[i], Join(Join(pointer, "children"), i), path);
            }
        }
    }

    /// Follows a path from `from`; null when a step has no such child. `unknown` is set when the
    /// path runs into something that cannot be followed here.
    const json* FollowPath(const json* from, std::string_view path) const {
        // Takes one name per round. Empty parts and "." are skipped, so "A//./B" means "A/B", and
        // an empty path returns the starting node itself.
        while (!path.empty() && from != nullptr) {
            const auto slash = path.find('/');
            const std::string_view part = path.substr(0, slash);
            // Without another slash the rest becomes empty, which ends the loop after this part.
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            if (part.empty() || part == ".") continue;
            const json* next = nullptr;
            // Children from templates are included, so a path can reach objects that are not
            // written in this document.
            for (const json* child : ChildrenOf(*from)) {
                if (NameOf(*child) == part) {
                    next = child;
                    break;
                }
            }
            from = next;
        }
        return from;
    }

    /// The node a reference value names, or null (also for null and malformed values).
    const json* Resolve(const json& ref) const {
        if (!ref.is_object()) return nullptr;
        // An id takes precedence: when "ref" is a string with no match, a "path" beside it is not
        // tried.
        if (auto id = ref.find("ref"); id != ref.end() && id->is_string()) {
            auto it = ids_.find(id->get<std::string>());
            return it != ids_.end() ? it->second : nullptr;
        }
        if (auto p = ref.find("path"); p != ref.end() && p->is_string()) {
            const std::string path = p->get<std::string>();
            // Paths with ".." are not followed here. CheckReferences reports nothing for them, so
            // null does not mean a dangling reference in this case.
            if (path.find("..") != std::string::npos) return nullptr;
            // In a template, paths start below the document's root node, not at the object that
            // holds the reference.
            if (!scene_) return FollowPath(&doc_, path);
            std::string_view rest = path;
            while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
            // In a scene the first part selects a root object, and leading slashes are ignored:
            // "/Main/Door" looks for Door below the root named Main.
            const auto slash = rest.find('/');
            const std::string_view rootName = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            for (const auto& r : doc_["roots"]) {
                if (NameOf(r) != rootName) continue;
                // Root objects may share a name, so the search goes on with the next one when the
                // rest of the path is not found here.
                if (const json* found = FollowPath(&r, rest)) return found;
            }
        }
        return nullptr;
    }

    // ---- the walk ----

    void CheckNode(const json& node, const std::string& pointer, const std::string& parent) {
        // Visits the same nodes as CollectIds. Objects that come from a template are not visited
        // again here; their own file is where they are checked.
        if (!node.is_object()) return;
        const std::string path = parent.empty() ? NameOf(node) : parent + "/" + NameOf(node);
        if (auto tag = node.find("tag"); tag != node.end() && tag->is_string()) {
            const auto& known = KnownTags();
            const std::string t = tag->get<std::string>();
            // The comparison is exact, including case. The message lists the known tags in quotes,
            // separated by commas.
            if (std::find(known.begin(), known.end(), t) == known.end()) {
                std::string list;
                for (const auto& k : known) list += (list.empty() ? "'" : ", '") + k + "'";
                Report(Join(pointer, "tag"), "unknown tag '" + t + "'; the code looks for " + list);
            }
        }
        if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
            for (std::size_t i = 0; i < comps->size(); ++i) {
                CheckComponent((*comps)[i], Join(Join(pointer, "components"), i));
            }
        }
        if (auto c = node.find("children"); c != node.end() && c->is_array()) {
            for (std::size_t i = 0; i < c->size(); ++i) {
                CheckNode((*c)[i], Join(Join(pointer, "children"), i), path);
            }
        }
    }

    void CheckComponent(const json& c, const std::string& pointer) {
        // none
        if (!c.is_object()) return;  // the loader reports the shape
        auto typeIt = c.find("type");
        if (typeIt == c.end() || !typeIt->is_string()) {
            Report(pointer, "a component without a type name");
            return;
        }
        const std::string typeName = typeIt->get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        // An implicit type is reported as unknown, so registered types of that kind cannot be
        // listed as components in a document.
        if (type == nullptr || type->implicit()) {
            Report(Join(pointer, "type"), "unknown type '" + typeName + "'");
            return;
        }
        // Must come before the fields are read, because checking them creates an instance of the
        // type.
        if (type->abstract()) {
            Report(Join(pointer, "type"), "type '" + typeName + "' is abstract");
            return;
        }
        std::unique_ptr<Component> scratch;  // receives the values, to check their types
        for (auto it = c.begin(); it != c.end(); ++it) {
            // These two keys are not looked up as fields of the component type, so they must not
            // be reported as unknown.
            if (it.key() == "type" || it.key() == "enabled") continue;
            const std::string at = Join(pointer, it.key());
            const FieldInfo* field = type->FindField(it.key());
            if (field == nullptr) {
                Report(at, "unknown field '" + it.key() + "' of " + typeName);
                continue;
            }
            // References and event calls first: the field's reader stops at the first bad one.
            const std::size_t before = out_.size();
            CheckReferences(it.value(), at);
            // Created at the first known field and reused for the rest; a component without known
            // fields creates no instance.
            if (!scratch) scratch = type->Create();
            try {
                LoadContext ctx(file_);
                LoadContext::Place place(ctx, at);
                field->read(*scratch, it.value(), ctx);
            } catch (const ContentError& e) {
                // An error may name a place deeper inside the value; without one, the field itself
                // is blamed.
                const std::string where = e.where().empty() ? at : e.where();
                bool known = false;
                for (std::size_t i = before; i < out_.size(); ++i) {
                    // Overlap is enough, not equality: if the walk reported ".../ref" and the
                    // reader blames the enclosing value, both mean the same mistake.
                    known = known || Overlaps(out_[i].where, where);
                }
                if (!known) Report(where, e.problem());
            } catch (const std::exception& e) {
                // Other exceptions carry no place, so they are reported at the field, and the loop
                // goes on with the next one.
                Report(at, e.what());
            }
        }
    }

    /// Every reference and event call inside a field's value.
    void CheckReferences(const json& value, const std::string& at) {
        // Arrays and plain objects are searched to the bottom, so references inside lists and
        // nested settings are found too. An object with "ref" or "path" is taken as a reference
        // and not searched further.
        if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i) CheckReferences(value[i], Join(at, i));
            return;
        }
        if (!value.is_object()) return;
        const bool isRef = value.contains("ref") || value.contains("path");
        if (!isRef) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                CheckReferences(it.value(), Join(at, it.key()));
            }
            return;
        }
        const json* target = Resolve(value);
        // Resolve gives null for malformed values as well. Only a string id, or a string path
        // without "..", is reported as dangling; the remaining cases are left to the field's
        // reader.
        if (target == nullptr) {
            if (auto id = value.find("ref"); id != value.end() && id->is_string()) {
                Report(Join(at, "ref"),
                       "dangling reference: no object with id '" + id->get<std::string>() + "'");
            } else if (auto p = value.find("path"); p != value.end() && p->is_string()) {
                const std::string path = p->get<std::string>();
                if (path.find("..") == std::string::npos) {
                    Report(Join(at, "path"),
                           "dangling reference: no object at path '" + path + "'");
                }
            }
            return;
        }
        // A "method" key turns a reference into an event call. It is checked only with a resolved
        // target, as the component test needs the object.
        if (value.contains("method")) CheckEventCall(value, *target, at);
    }

    void CheckEventCall(const json& call, const json& target, const std::string& at) {
        // The caller has made sure that "method" exists, which indexing a const json requires.
        const json& method = call["method"];
        if (!method.is_string()) {
            Report(Join(at, "method"), "an event call needs a method name");
            return;
        }
        const std::string methodName = method.get<std::string>();
        auto component = call.find("component");
        if (component == call.end() || !component->is_string()) {
            Report(at, "an event call needs the component type that has '" + methodName + "'");
            return;
        }
        const std::string typeName = component->get<std::string>();
        MethodInfo::Arg arg = MethodInfo::Arg::None;
        // GameObject is handled here and not through the type registry: SetActive with a boolean
        // is its one accepted call.
        if (typeName == "GameObject") {
            if (methodName != "SetActive") {
                Report(Join(at, "method"),
                       "unknown method '" + methodName + "' of GameObject (only SetActive)");
                return;
            }
            arg = MethodInfo::Arg::Bool;
        } else {
            const TypeInfo* type = TypeRegistry::Find(typeName);
            if (type == nullptr || type->implicit()) {
                Report(Join(at, "component"), "unknown type '" + typeName + "' in an event call");
                return;
            }
            const MethodInfo* m = type->FindMethod(methodName);
            if (m == nullptr) {
                Report(Join(at, "method"), "unknown method '" + methodName + "' of " + typeName +
                                               " (not callable by name)");
                return;
            }
            arg = m->arg;
            // Does not return after this problem, so a wrong argument in the same call is reported
            // in the same pass.
            if (!HasComponent(target, *type)) {
                Report(at, "the target '" + NameOf(target) + "' has no " + typeName);
            }
        }
        // An argument that is left out is accepted even for a method that takes one. A surplus
        // argument or one of the wrong kind is a problem.
        auto given = call.find("arg");
        if (arg == MethodInfo::Arg::None && given != call.end()) {
            Report(Join(at, "arg"), methodName + " takes no argument");
        } else if (arg != MethodInfo::Arg::None && given != call.end() && !ArgFits(arg, *given)) {
            Report(Join(at, "arg"), methodName + " takes " + MethodInfo::ArgName(arg));
        }
    }

    bool HasComponent(const json& node, const TypeInfo& type) const {
        // A component that comes from the template counts as the object's own, at any depth of
        // nested templates.
        if (const json* t = TemplateJson(node); t != nullptr && HasComponent(*t, type)) return true;
        auto comps = node.find("components");
        if (comps == node.end() || !comps->is_array()) return false;
        for (const auto& c : *comps) {
            // Malformed entries are passed over, since they cannot answer the question;
            // CheckComponent deals with them.
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            const TypeInfo* t = TypeRegistry::Find(c["type"].get<std::string>());
            // A derived type satisfies a call that names its base type.
            if (t != nullptr && t->IsA(type)) return true;
        }
        return false;
    }

    void FindComponents(const json& node, const std::string& pointer, const std::string& type,
                        std::vector<std::pair<const json*, std::string>>& out) const {
        // Unlike HasComponent, this compares the exact type name and ignores components inherited
        // from templates. The given node itself is searched too.
        if (!node.is_object()) return;
        if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
            for (const auto& c : *comps) {
                if (c.is_object() && c.value("type", "") == type) {
                    out.emplace_back(&node, pointer);
                    // One match is enough: a node with two such components is listed once.
                    break;
                }
            }
        }
        if (auto c = node.find("children"); c != node.end() && c->is_array()) {
            for (std::size_t i = 0; i < c->size(); ++i) {
                FindComponents((*c)[i], Join(Join(pointer, "children"), i), type, out);
            }
        }
    }

    void FindTagged(const json& node, const std::string& pointer, const std::string& tag,
                    std::vector<std::pair<const json*, std::string>>& out) const {
        if (!node.is_object()) return;
        // A node is added before its children, so the result is in document order; the message
        // about a second hint holder relies on that.
        if (node.value("tag", "") == tag) out.emplace_back(&node, pointer);
        if (auto c = node.find("children"); c != node.end() && c->is_array()) {
            for (std::size_t i = 0; i < c->size(); ++i) {
                FindTagged((*c)[i], Join(Join(pointer, "children"), i), tag, out);
            }
        }
    }

    // A reference, so a temporary path must not be passed to the constructor.
    const fs::path& root_;
    std::string file_;
    const json& doc_;
    bool scene_;
    std::vector<ContentProblem>& out_;
    // Points into the document's JSON, so the entries are valid only while that document exists
    // unchanged.
    std::map<std::string, const json*> ids_;
    std::vector<std::pair<std::string, std::string>> paths_;  // pointer -> object path
};

/// Checks one document with the walk above, then with the engine's own loader, whose first
/// error is added unless the walk already reported that place.
void CheckDocument(const fs::path& root, const fs::path& file, bool scene, int levelNumber,
                   std::vector<ContentProblem>& out) {
    const std::string rel = Relative(file, root);
    json doc;
    try {
        doc = ReadJsonFile(file);
    } catch (const ContentError& e) {
        // A document that cannot be read yields this one problem, with no object path since there
        // are no nodes to search.
        out.push_back({rel, "", e.where(), e.problem()});
        return;
    }
    // Scenes skip this test: a file in the scene folder is checked whatever its shape.
    if (!scene && !LooksLikeTemplate(doc)) return;
    DocumentCheck check(root, rel, doc, scene, out);
    check.Run();
    // A level number of 0 marks a document that is not a catalogued normal level, and the shape
    // rules do not apply to it. The call follows Run because it needs the ids.
    if (levelNumber > 0) check.CheckLevelShape(levelNumber);
    // Goes by the folder, so templates under levels/ that are missing from the catalogue are
    // covered too.
    if (rel.rfind("levels/", 0) == 0) CheckPieceContrast(doc, rel, out);
    try {
        // The loader reports by throwing and so gives one error at most. It runs last, because the
        // walk's entries are needed to recognise a repeat.
        if (scene) {
            CheckSceneDocument(file);
        } else {
            (void)Template::Parse(doc, file.string());
        }
    } catch (const ContentError& e) {
        // The error may lie in another file that this document loads, so the file is compared
        // together with the place.
        const std::string errorFile = Relative(fs::path(e.file()), root);
        bool known = false;
        // Searches the whole list, including problems from documents checked earlier, so one
        // broken template is not listed again at the same place by its users.
        for (const ContentProblem& p : out) {
            known = known || (p.file == errorFile && Overlaps(p.where, e.where()));
        }
        if (!known) {
            // Object paths are known for this document alone; for an error in another file the
            // path stays empty.
            out.push_back({errorFile, errorFile == rel ? check.ObjectAt(e.where()) : "", e.where(),
                           e.problem()});
        }
    } catch (const std::exception& e) {
        out.push_back({rel, "", "", e.what()});
    }
}

/// The catalogue: its shape, and the template and icon each entry names. Returns the level
/// number of every normal level's template file (for the shape checks).
std::map<std::string, int> CheckCatalogue(const fs::path& root, std::vector<ContentProblem>& out) {
    std::map<std::string, int> levels;
    const fs::path file = root / kCatalogue;
    std::error_code ec;
    // A folder without a catalogue is accepted. The empty map then means that no document gets the
    // level shape checks.
    if (!fs::exists(file, ec)) return levels;
    json doc;
    try {
        doc = ReadJsonFile(file);
    } catch (const ContentError& e) {
        out.push_back({kCatalogue, "", e.where(), e.problem()});
        return levels;
    }
    auto report = [&](const std::string& where, std::string problem) {
        out.push_back({kCatalogue, "", where, std::move(problem)});
    };
    if (!doc.is_object()) {
        report("", "expected {\"Levels\": [...], \"BonusLevels\": [...]}");
        return levels;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "Levels" && it.key() != "BonusLevels") {
            // Unknown keys are reported but do not stop the check, so one run shows mistakes in
            // the known lists as well.
            report("/" + Escape(it.key()), "unknown field '" + it.key() + "'");
        }
    }
    for (const char* list : {"Levels", "BonusLevels"}) {
        auto entries = doc.find(list);
        const std::string listAt = std::string("/") + list;
        if (entries == doc.end()) {
            // "Levels" is required, while "BonusLevels" may be left out.
            if (std::string(list) == "Levels") report(listAt, "missing: at least one level");
            continue;
        }
        if (!entries->is_array()) {
            report(listAt, "expected a list of levels");
            continue;
        }
        if (std::string(list) == "Levels" && entries->empty()) {
            report(listAt, "the catalogue needs at least one level");
        }
        for (std::size_t i = 0; i < entries->size(); ++i) {
            const json& entry = (*entries)[i];
            const std::string at = Join(listAt, i);
            if (!entry.is_object()) {
                report(at, "expected a level entry object");
                // A bad entry is skipped but keeps its place, so the levels after it do not change
                // their numbers.
                continue;
            }
            for (auto m = entry.begin(); m != entry.end(); ++m) {
                if (m.key() != "LevelPrefab" && m.key() != "LevelName" && m.key() != "LevelIcon") {
                    report(Join(at, m.key()), "unknown field '" + m.key() + "'");
                } else if (!m.value().is_string()) {
                    // This covers the three known fields; the tests below can skip values that are
                    // not strings without a report of their own.
                    report(Join(at, m.key()), "expected a string");
                }
            }
            auto prefab = entry.find("LevelPrefab");
            if (prefab == entry.end()) {
                report(at, "missing LevelPrefab");
            } else if (prefab->is_string()) {
                const fs::path t = Template::ResolvePath(prefab->get<std::string>());
                // The error_code overload turns an inaccessible path into a plain "not found"
                // instead of an exception.
                if (!fs::is_regular_file(t, ec)) {
                    report(Join(at, "LevelPrefab"),
                           "no level template '" + prefab->get<std::string>() + "'");
                } else if (std::string(list) == "Levels") {
                    // Numbers follow the position in the list, so index 0 is level 1. Bonus levels
                    // are left out and get no shape check. The canonical path is the key
                    // ValidateContent looks up; if a template is listed twice, emplace keeps the
                    // first number.
                    levels.emplace(fs::weakly_canonical(t, ec).string(), static_cast<int>(i) + 1);
                }
            }
            auto icon = entry.find("LevelIcon");
            // An empty string counts as having no icon, just like a missing field.
            if (icon != entry.end() && icon->is_string() && !icon->get<std::string>().empty()) {
                const fs::path t = Template::ResolvePath(icon->get<std::string>());
                if (!fs::is_regular_file(t, ec)) {
                    report(Join(at, "LevelIcon"), "no icon '" + icon->get<std::string>() + "'");
                }
            }
        }
    }
    return levels;
}

std::vector<fs::path> JsonFilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing folder gives an empty list, so a content folder need not contain each template
    // folder.
    if (!fs::is_directory(folder, ec)) return files;
    // The error_code forms end the listing at a folder that cannot be read, where the throwing
    // forms would abort the validation.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json") {
            files.push_back(it->path());
        }
    }
    // Directory order is unspecified; sorting makes the order of documents, and so of the
    // problems, repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Built at the first call and kept until the program ends, so callers may hold the reference.
const std::vector<std::string>& KnownTags() {
    static const std::vector<std::string> tags = {"Untagged", "MainCamera", "Draggable", "Detector",
                                                  "Help object"};
    return tags;
}

// With both an object and a place the line reads "levels/a.json: Level/Ball (/children/0/tag):
// problem". With one of them it stands without brackets, and with neither the problem follows the
// file directly.
std::string FormatProblem(const ContentProblem& p) {
    std::string line = p.file + ": ";
    if (!p.object.empty() && !p.where.empty()) {
        line += p.object + " (" + p.where + "): ";
    } else if (!p.object.empty() || !p.where.empty()) {
        line += (p.object.empty() ? p.where : p.object) + ": ";
    }
    return line + p.problem;
}

std::vector<ContentProblem> ValidateContent(const fs::path& contentRoot) {
    std::vector<ContentProblem> out;
    // Has to stay alive until the last document is checked, because loading resolves paths through
    // it.
    World world;  // templates and scenes resolve their paths against this world's content root
    world.SetContentRoot(contentRoot);
    // Templates cached under another content root must not answer for this one. The cache is
    // cleared again after the documents, so nothing loaded here stays in it.
    Template::ClearCache();
    // Sound fields name clips and the mixer's groups, as in the game.
    std::error_code exists;
    // Content without the mixer document can still be validated: it gets the audio loaders alone.
    // Either call must come before the documents, whose sound fields need it.
    if (fs::is_regular_file(contentRoot / kGameMixerDocument, exists)) {
        InstallSoundAssets(contentRoot);
    } else {
        InstallAudioAssetLoaders(contentRoot);
    }
    // Runs before the documents because the map it returns decides which of them are checked as
    // levels.
    const std::map<std::string, int> levels = CheckCatalogue(contentRoot, out);
    std::error_code ec;
    const fs::path catalogue = fs::weakly_canonical(contentRoot / kCatalogue, ec);
    for (const char* folder : kTemplateFolders) {
        for (const fs::path& file : JsonFilesUnder(contentRoot / folder)) {
            const fs::path canonical = fs::weakly_canonical(file, ec);
            // The catalogue lies in one of the template folders but is not a template, and it has
            // been checked above.
            if (canonical == catalogue) continue;
            // Both sides use canonical paths, so different spellings of the same file still match.
            auto level = levels.find(canonical.string());
            CheckDocument(contentRoot, file, false, level != levels.end() ? level->second : 0, out);
        }
    }
    for (const fs::path& file : JsonFilesUnder(contentRoot / kSceneFolder)) {
        CheckDocument(contentRoot, file, true, 0, out);
    }
    Template::ClearCache();
    // A document that could not load another one whose own problems are listed (a scene's
    // catalogue, through a level) repeats them: one mistake is one line.
    std::set<std::string> reported;
    // Filled before anything is removed, so the result does not depend on the order of the
    // problems.
    for (const ContentProblem& p : out) reported.insert(p.file);
    std::erase_if(out, [&](const ContentProblem& p) {
        const std::string cause = NestedFile(p.problem, contentRoot);
        // A scene's "cannot load" line for levels/a.json is dropped when that file has a problem
        // of its own. It stays when nothing else is listed for that file, since it is then the
        // only trace of the mistake.
        return !cause.empty() && cause != p.file && reported.count(cause) != 0;
    });
    return out;
}

std::vector<ContentProblem> ValidateTemplateFile(const fs::path& contentRoot, const fs::path& file,
                                                 int levelNumber) {
    // Installs no world, sound loaders or fresh template cache as ValidateContent does; the check
    // uses what the caller has in place. A level number of 0 leaves out the level shape rules.
    std::vector<ContentProblem> out;
    CheckDocument(contentRoot, file, false, levelNumber, out);
    return out;
}

// Returns 0 when nothing is wrong, 1 when problems were found and 2 for bad usage or a root that
// is not a folder.
int RunValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && args[0] == "--reference") {
        const ReferenceResult reference = GenerateReference();
        for (const std::string& p : reference.problems) err << "tug: validate: " << p << "\n";
        // The reference is printed only when it was generated without problems, so an incomplete
        // one does not reach the output.
        if (!reference.problems.empty()) return 1;
        out << reference.markdown;
        return 0;
    }
    // A word that starts with a dash is refused as an unknown option. An empty word passes this
    // test and fails below as not being a folder.
    if (args.size() > 1 || (!args.empty() && !args[0].empty() && args[0][0] == '-')) {
        err << "tug: validate: usage: tug validate [CONTENT_DIR] | tug validate --reference\n";
        return 2;
    }
    const fs::path root = args.empty() ? World::ContentRoot() : fs::path(args[0]);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        err << "tug: validate: '" << root.string() << "' is not a folder\n";
        return 2;
    }
    const std::vector<ContentProblem> problems = ValidateContent(root);
    // Problem lines go to `out` and the count to `err`, so redirected output holds one line per
    // problem and nothing else.
    for (const auto& p : problems) out << FormatProblem(p) << "\n";
    if (problems.empty()) {
        out << "content in " << root.string() << ": no problems\n";
        return 0;
    }
    err << "tug: validate: " << problems.size() << (problems.size() == 1 ? " problem" : " problems")
        << "\n";
    return 1;
}

}  // namespace tug
