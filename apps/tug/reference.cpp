#include "apps/tug/reference.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/reflect.h"

namespace tug {
namespace {

/// The description of `key` on `type` or the nearest base that has one; "" when none does.
std::string DescriptionOf(const TypeInfo& type, const std::string& field) {
    const auto& all = ReferenceDescriptions();
    for (const TypeInfo* t = &type; t != nullptr; t = t->base()) {
        auto it = all.find(field.empty() ? t->name() : t->name() + "." + field);
        if (it != all.end()) return it->second;
        if (field.empty()) break;  // a type's own line is never inherited
    }
    return "";
}

std::string DefaultText(const nlohmann::json& value) {
    if (value.is_null()) return "none";
    if (value.is_array() && value.empty()) return "empty";
    if (value.is_string() && value.get<std::string>().empty()) return "\"\"";
    return "`" + value.dump() + "`";
}

/// The field's type in words: C++ names the registry gives are swapped for their readable names
/// (also inside "list of ..."). `known` is set when the whole type is one of them.
std::string TypeText(const FieldInfo& field, const ReadableType** known) {
    std::string text = field.type ? field.type() : "?";
    *known = nullptr;
    for (const auto& [cpp, readable] : ReferenceTypeNames()) {
        if (text == cpp) *known = &readable;
        std::size_t at = text.find(cpp);
        while (at != std::string::npos) {
            // Only whole names: "Foo" must not match inside "Foo::Bar".
            const std::size_t end = at + cpp.size();
            if (end < text.size() && text[end] == ':') {
                at = text.find(cpp, end);
                continue;
            }
            text.replace(at, cpp.size(), readable.name);
            at = text.find(cpp, at + readable.name.size());
        }
    }
    return text;
}

/// False for a type shown by its C++ name: "Foo::Bar", "Event<T>", or a bare capitalised name
/// that is none of the value types content-format.md describes.
bool Readable(std::string text) {
    while (text.starts_with("list of ")) text.erase(0, 8);
    if (text.find("::") != std::string::npos || text.find('<') != std::string::npos) return false;
    static const std::set<std::string> values = {"Vector2", "Vector3", "Color", "Rect"};
    const bool bareName =
        !text.empty() && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
    return !bareName || values.count(text) != 0;
}

/// Pipes would end a table cell.
std::string Cell(std::string text) {
    for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2))
        text.replace(at, 1, "\\|");
    return text;
}

void WriteType(const TypeInfo& type, std::ostringstream& md, ReferenceResult& r) {
    const std::string& name = type.name();
    md << "\n### `" << name << "`\n\n";
    const std::string about = DescriptionOf(type, "");
    if (about.empty()) r.problems.push_back("no description for " + name);
    md << about << "\n";
    const std::vector<const FieldInfo*> fields = type.AllFields();
    if (fields.empty()) {
        md << "\nNo fields.\n";
        return;
    }
    std::unique_ptr<Component> instance = type.Create();
    md << "\n| Field | Type | Default | Meaning |\n|---|---|---|---|\n";
    for (const FieldInfo* f : fields) {
        const std::string meaning = DescriptionOf(type, f->name);
        if (meaning.empty()) r.problems.push_back("no description for " + name + "." + f->name);
        const ReadableType* known = nullptr;
        const std::string typeText = TypeText(*f, &known);
        if (!Readable(typeText)) {
            r.problems.push_back("no readable type name for " + name + "." + f->name + " (" +
                                 typeText + ")");
        }
        const nlohmann::json value = instance && f->value ? f->value(*instance) : nullptr;
        const std::string defaults =
            DefaultText(value.is_null() && known != nullptr ? known->defaults() : value);
        md << "| `" << f->name << "` | " << Cell(typeText) << " | " << Cell(defaults) << " | "
           << Cell(meaning) << " |\n";
    }
}

}  // namespace

bool ContentMayName(const TypeInfo& type) {
    if (type.implicit() || type.abstract() || type.base() == nullptr) return false;
    return type.name() != "Transform" && type.name() != "RectTransform";
}

ReferenceResult GenerateReference(const std::vector<ReferenceGroup>& groups) {
    ReferenceResult r;
    std::ostringstream md;
    md << "# Components\n\n"
          "Every component a scene, popup, resource or template under `content/` may name, with "
          "each field it may set: its type, its default (the value when the content leaves it "
          "out) and what it does. Values are written as `docs/content-format.md` says; the "
          "interface widgets (`Canvas`, `Image`, `Text`, `Button`, ...) are described there in "
          "more detail. Fields of a base type (`Collider2D`, `Joint2D`, `Renderer`, ...) are "
          "listed under each type that has them.\n\n"
          "This page is generated from the type registry: do not edit it, run\n\n"
          "    build/apps/tug/tug validate --reference > docs/components.md\n\n"
          "(the groups are in `apps/tug/reference_groups.cpp`, the meanings in "
          "`apps/tug/reference_descriptions*.cpp`; a test fails "
          "when this page is out of date, a component is in no group or a field has no "
          "meaning).\n";
    std::set<std::string> listed;
    for (const ReferenceGroup& group : groups) {
        md << "\n## " << group.heading << "\n";
        for (const std::string& name : group.types) {
            const TypeInfo* type = TypeRegistry::Find(name);
            if (type == nullptr || !ContentMayName(*type)) {
                r.problems.push_back("no registered component type " + name + " (group '" +
                                     group.heading + "')");
                continue;
            }
            if (!listed.insert(name).second) {
                r.problems.push_back(name + " is in more than one group");
                continue;
            }
            WriteType(*type, md, r);
        }
    }
    for (const TypeInfo* type : TypeRegistry::All()) {
        if (ContentMayName(*type) && listed.count(type->name()) == 0) {
            r.problems.push_back(type->name() +
                                 " is in no group (add it to ReferenceGroups() in "
                                 "apps/tug/reference_groups.cpp)");
        }
    }
    r.markdown = md.str();
    return r;
}

ReferenceResult GenerateReference() {
    return GenerateReference(ReferenceGroups());
}

}  // namespace tug
