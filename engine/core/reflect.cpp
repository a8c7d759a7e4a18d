/*
 * Keeps one process-wide table of type records, indexed by name and by C++ type, and answers
 * queries about them. Searches for fields, methods and ancestry climb from a record through
 * base(), which finds the parent by type index and caches it once found. Add fills the table and
 * may replace a record for the same type.
 */
#include "engine/core/reflect.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>

namespace tug {

namespace {
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> owned;  // never freed: components point at them
    std::vector<const TypeInfo*> ordered;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::map<std::type_index, const TypeInfo*> byType;
};
// Built on first use, so types can register from static initialisers in any order.
Registry& GetRegistry() {
    static Registry registry;
    return registry;
}
}  // namespace

TypeInfo::TypeInfo(std::string name, std::type_index type, std::type_index base, Factory factory,
                   std::uint8_t callbacks, bool implicit)
    : name_(std::move(name)),
      type_(type),
      baseType_(base),
      factory_(factory),
      callbacks_(callbacks),
      implicit_(implicit) {}

const TypeInfo* TypeInfo::base() const {
    if (!baseResolved_) {
        base_ =
            baseType_ == std::type_index(typeid(void)) ? nullptr : TypeRegistry::Find(baseType_);
        // The base may register later (static initialisation order); only cache a hit.
        baseResolved_ = base_ != nullptr || baseType_ == std::type_index(typeid(void));
    }
    return base_;
}

const char* MethodInfo::ArgName(Arg arg) {
    switch (arg) {
        case Arg::None:
            return "no argument";
        case Arg::Bool:
            return "a bool";
        case Arg::Int:
            return "an integer";
        case Arg::Float:
            return "a number";
        case Arg::String:
            return "a string";
    }
    return "?";
}

// Types are compared as well as addresses, because a replaced record and its successor can both be
// in use for one type.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base()) {
        if (t == &other || t->type_ == other.type_) return true;
    }
    return false;
}

bool TypeInfo::IsA(std::string_view typeName) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base()) {
        if (t->name_ == typeName) return true;
    }
    return false;
}

std::unique_ptr<Component> TypeInfo::Create() const {
    return factory_ != nullptr ? factory_() : nullptr;
}

// Searches the most derived type first, so a field there hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base()) {
        for (const auto& f : t->fields_) {
            if (f.name == name) return &f;
        }
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base()) {
        for (const auto& m : t->methods_) {
            if (m.name == name) return &m;
        }
    }
    return nullptr;
}

// Base fields come first: the chain is collected from derived to base, then read backwards. For B
// deriving from A, A's fields precede B's.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t != nullptr; t = t->base()) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& f : (*it)->fields_) out.push_back(&f);
    }
    return out;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = GetRegistry();
    auto it = r.byName.find(name);
    return it != r.byName.end() ? it->second : nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& r = GetRegistry();
    auto it = r.byType.find(type);
    return it != r.byType.end() ? it->second : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    return GetRegistry().ordered;
}

const TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    auto& r = GetRegistry();
    // Taken before the move below leaves `info` empty.
    const TypeInfo* added = info.get();
    // A declared registration replaces an implicit record made on first use; the old record
    // stays allocated for components that already point at it.
    if (auto it = r.byType.find(added->typeIndex()); it != r.byType.end()) {
        std::erase(r.ordered, it->second);
        // Clears each name bound to the old record, since the new one may be registered under a
        // different name.
        for (auto n = r.byName.begin(); n != r.byName.end();) {
            n = n->second == it->second ? r.byName.erase(n) : std::next(n);
        }
    }
    r.owned.push_back(std::move(info));
    r.ordered.push_back(added);
    r.byType[added->typeIndex()] = added;
    // An implicit record does not take a name already in use, but can still be found by type. A
    // declared one takes the name over.
    if (!added->implicit() || r.byName.find(added->name()) == r.byName.end()) {
        r.byName[added->name()] = added;
    }
    return *added;
}

namespace detail {

// Drops only a leading "tug::" (five characters), so "tug::Camera" gives "Camera". If demangling
// fails, the raw name is used.
std::string Demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && out != nullptr ? out : name;
    // The demangler allocates its result with malloc; freeing null after a failure is harmless.
    std::free(out);
    if (result.rfind("tug::", 0) == 0) result.erase(0, 5);
    return result;
}

// The registered name wins, as it may differ from the C++ name.
std::string TypeNameOf(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Find(std::type_index(type))) return info->name();
    return Demangle(type.name());
}

}  // namespace detail

}  // namespace tug
