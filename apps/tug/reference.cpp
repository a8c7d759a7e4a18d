#include "apps/tug/reference.h"

#include <memory>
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

/// Pipes would end a table cell.
std::string Cell(std::string text) {
    for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2))
        text.replace(at, 1, "\\|");
    return text;
}

}  // namespace

ReferenceResult GenerateReference() {
    ReferenceResult r;
    std::ostringstream md;
    md << "# Components\n\n"
          "Every component a level template or an icon may use, with each field a template may "
          "set: its type, its default (the value when the template leaves it out) and what it "
          "does. Values are written as `docs/content-format.md` says; the interface widgets "
          "(`Canvas`, `Image`, `Text`, `Button`, ...) are described there too.\n\n"
          "This page is generated from the type registry: do not edit it, run\n\n"
          "    build/apps/tug/tug validate --reference > docs/components.md\n\n"
          "(the meanings are in `apps/tug/reference_descriptions.cpp`; a test fails when this "
          "page is out of date or a field has no meaning).\n";
    for (const ReferenceGroup& group : ReferenceGroups()) {
        md << "\n## " << group.heading << "\n";
        for (const std::string& name : group.types) {
            const TypeInfo* type = TypeRegistry::Find(name);
            if (type == nullptr || type->implicit()) {
                r.problems.push_back("no registered component type " + name);
                continue;
            }
            md << "\n### `" << name << "`\n\n";
            const std::string about = DescriptionOf(*type, "");
            if (about.empty()) r.problems.push_back("no description for " + name);
            md << about << "\n";
            const std::vector<const FieldInfo*> fields = type->AllFields();
            if (fields.empty()) {
                md << "\nNo fields.\n";
                continue;
            }
            std::unique_ptr<Component> instance = type->Create();
            md << "\n| Field | Type | Default | Meaning |\n|---|---|---|---|\n";
            for (const FieldInfo* f : fields) {
                const std::string meaning = DescriptionOf(*type, f->name);
                if (meaning.empty())
                    r.problems.push_back("no description for " + name + "." + f->name);
                const std::string typeText = f->type ? f->type() : "?";
                const std::string value =
                    instance && f->value ? DefaultText(f->value(*instance)) : "none";
                md << "| `" << f->name << "` | " << Cell(typeText) << " | " << Cell(value) << " | "
                   << Cell(meaning) << " |\n";
            }
        }
    }
    r.markdown = md.str();
    return r;
}

}  // namespace tug
