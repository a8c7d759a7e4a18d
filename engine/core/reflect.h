#pragma once
// The type registry: for each component type its name, base, factory, the fields a template may
// set and the methods callable by name (Invoke, events, buttons wired in data). One declaration
// per type serves loading, cloning and by-name calls:
//
//   // in the header, inside the class:
//   static void Reflect(TypeBuilder<DraggableObject>& t);   // optional: only if it has fields
//   // in the .cpp, in the type's namespace:
//   TUG_COMPONENT(DraggableObject, Component)
//   void DraggableObject::Reflect(TypeBuilder<DraggableObject>& t) {
//       t.field("maxForce", &DraggableObject::maxForce)
//        .field("OnDone", &DraggableObject::OnDone)
//        .method("Reset", &DraggableObject::Reset);
//   }
//
// TUG_COMPONENT registers the type during static initialisation. A static library only links
// the object files something refers to, so each module also offers one function that names its
// types, called once at start-up by programs that load content by type name:
//
//   void RegisterMechanicsTypes() { TUG_USE_TYPE(DraggableObject); TUG_USE_TYPE(GoalZone); }
//
// Field values are read from JSON by FieldCodec<T> (field_codec.h); other modules add codecs for
// their own types by specialising it, and asset handles (std::shared_ptr<T>) are read as string
// paths through AssetResolver<T>.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"

namespace tug {

class LoadContext;
class CloneContext;

/// The argument of a method called by name: none, or one bool, int, float or string.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

struct FieldInfo {
    std::string name;
    /// Reads the JSON value into the field of `component`; reports bad values through the context.
    std::function<void(Component& component, const nlohmann::json& value, LoadContext& ctx)> read;
    /// Copies the field from `source` to `target`, remapping references inside the cloned tree.
    std::function<void(Component& target, const Component& source, const CloneContext& ctx)> clone;
    /// For the generated reference: the value's type in words (asked once every type and enum is
    /// registered), and the field's value as JSON.
    std::function<std::string()> type;
    std::function<nlohmann::json(const Component& component)> value;
};

struct MethodInfo {
    enum class Arg : std::uint8_t { None, Bool, Int, Float, String };
    std::string name;
    Arg arg = Arg::None;
    std::function<void(Component& component, const MethodArg& arg)> call;

    /// What a method taking `arg` expects, for messages: "no argument", "an integer", ...
    static const char* ArgName(Arg arg);
};

/// Which per-frame hooks a type overrides (so the frame only walks components that need it).
enum CallbackFlag : std::uint8_t {
    kCallsUpdate = 1,
    kCallsLateUpdate = 2,
    kCallsFixedUpdate = 4,
    kCallsStart = 8,
    kCallsAll = 15,
};

class TypeInfo {
  public:
    using Factory = std::unique_ptr<Component> (*)();
    TypeInfo(std::string name, std::type_index type, std::type_index base, Factory factory,
             std::uint8_t callbacks, bool implicit);

    /// Registered name ("DraggableObject").
    const std::string& name() const { return name_; }
    std::type_index typeIndex() const { return type_; }
    /// The registered base type, or null for Component itself (resolved on first use).
    const TypeInfo* base() const;
    /// True when this is `other` or derives from it.
    bool IsA(const TypeInfo& other) const;
    bool IsA(std::string_view typeName) const;
    /// True for abstract types (no factory).
    bool abstract() const { return factory_ == nullptr; }
    /// A new, unattached instance; null for abstract types.
    std::unique_ptr<Component> Create() const;
    /// Field or method by name, this type first, then its bases.
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    /// Every field, bases first.
    std::vector<const FieldInfo*> AllFields() const;
    const std::vector<FieldInfo>& ownFields() const { return fields_; }
    const std::vector<MethodInfo>& ownMethods() const { return methods_; }
    std::uint8_t callbacks() const { return callbacks_; }
    /// True for types added on first use without TUG_COMPONENT (no fields, no methods).
    bool implicit() const { return implicit_; }

  private:
    template <class T>
    friend class TypeBuilder;
    std::string name_;
    std::type_index type_;
    std::type_index baseType_;
    mutable const TypeInfo* base_ = nullptr;
    mutable bool baseResolved_ = false;
    Factory factory_;
    std::uint8_t callbacks_;
    bool implicit_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
};

namespace detail {
template <class T>
constexpr std::uint8_t CallbackFlagsOf() {
    // A hook counts as overridden unless &T::Hook still names Component's own (an override
    // that is private cannot be named here, so it counts as overridden too).
    std::uint8_t flags = 0;
    if constexpr (requires { &T::Update; }) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) {
            flags |= kCallsUpdate;
        }
    } else {
        flags |= kCallsUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) {
            flags |= kCallsLateUpdate;
        }
    } else {
        flags |= kCallsLateUpdate;
    }
    if constexpr (requires { &T::FixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) {
            flags |= kCallsFixedUpdate;
        }
    } else {
        flags |= kCallsFixedUpdate;
    }
    if constexpr (requires { &T::Start; }) {
        if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) {
            flags |= kCallsStart;
        }
    } else {
        flags |= kCallsStart;
    }
    return flags;
}

template <class T>
TypeInfo::Factory FactoryOf() {
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
        return nullptr;
    } else {
        return []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
}

std::string Demangle(const char* name);
}  // namespace detail

template <class T>
class TypeBuilder;

class TypeRegistry {
  public:
    /// Registered type by name or C++ type; null when unknown.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Find() {
        return Find(std::type_index(typeid(T)));
    }
    /// Every registered type, in registration order.
    static std::vector<const TypeInfo*> All();

    /// Registers T (derived from Base) under `name` and runs T::Reflect when T declares one.
    template <class T, class Base>
    static const TypeInfo& Register(std::string_view name);
    /// T's record; types without TUG_COMPONENT get an implicit one (C++ name, no fields).
    template <class T>
    static const TypeInfo& Ensure();

  private:
    static const TypeInfo& Add(std::unique_ptr<TypeInfo> info);
};

/// Declares the fields and methods of T (passed to T::Reflect).
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A field set from data and copied by Instantiate. C may be T or one of its bases.
    template <class F, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& field(std::string name, F C::*member);

    /// A method callable by name with no argument, or with one bool, int, float or string.
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& method(std::string name, void (C::*fn)()) {
        return Add(std::move(name), MethodInfo::Arg::None,
                   [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& method(std::string name, void (C::*fn)() const) {
        return Add(std::move(name), MethodInfo::Arg::None,
                   [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& method(std::string name, void (C::*fn)(bool)) {
        return Add(std::move(name), MethodInfo::Arg::Bool, [fn](Component& c, const MethodArg& a) {
            (static_cast<T&>(c).*fn)(std::holds_alternative<bool>(a) && std::get<bool>(a));
        });
    }
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& method(std::string name, void (C::*fn)(int)) {
        return Add(std::move(name), MethodInfo::Arg::Int, [fn](Component& c, const MethodArg& a) {
            (static_cast<T&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
        });
    }
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& method(std::string name, void (C::*fn)(float)) {
        return Add(std::move(name), MethodInfo::Arg::Float, [fn](Component& c, const MethodArg& a) {
            (static_cast<T&>(c).*fn)(std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f);
        });
    }
    template <class C, class S>
    requires std::is_base_of_v<C, T> &&
        (std::is_same_v<S, std::string> ||
         std::is_same_v<S, const std::string&>)TypeBuilder& method(std::string name,
                                                                   void (C::*fn)(S)) {
        return Add(
            std::move(name), MethodInfo::Arg::String, [fn](Component& c, const MethodArg& a) {
                static const std::string empty;
                (static_cast<T&>(c).*
                 fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : empty);
            });
    }
    /// A method given as a function of the component.
    TypeBuilder& method(std::string name, std::function<void(T&)> fn) {
        return Add(
            std::move(name), MethodInfo::Arg::None,
            [fn = std::move(fn)](Component& c, const MethodArg&) { fn(static_cast<T&>(c)); });
    }

  private:
    TypeBuilder& Add(std::string name, MethodInfo::Arg arg,
                     std::function<void(Component&, const MethodArg&)> call) {
        info_.methods_.push_back({std::move(name), arg, std::move(call)});
        return *this;
    }
    TypeInfo& info_;
};

template <class T, class Base>
const TypeInfo& TypeRegistry::Register(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "TUG_COMPONENT: the type must be a Component");
    static_assert(std::is_base_of_v<Base, T>, "TUG_COMPONENT: the base must be a base of the type");
    if (const TypeInfo* existing = Find<T>(); existing != nullptr && !existing->implicit()) {
        return *existing;
    }
    auto info =
        std::make_unique<TypeInfo>(std::string(name), std::type_index(typeid(T)),
                                   std::is_same_v<T, Component> ? std::type_index(typeid(void))
                                                                : std::type_index(typeid(Base)),
                                   detail::FactoryOf<T>(), detail::CallbackFlagsOf<T>(), false);
    TypeBuilder<T> builder(*info);
    if constexpr (requires { T::Reflect(builder); }) {
        T::Reflect(builder);
    }
    return Add(std::move(info));
}

template <class T>
const TypeInfo& TypeRegistry::Ensure() {
    if (const TypeInfo* existing = Find<T>()) return *existing;
    return Add(
        std::make_unique<TypeInfo>(detail::Demangle(typeid(T).name()), std::type_index(typeid(T)),
                                   std::type_index(typeid(Component)), detail::FactoryOf<T>(),
                                   detail::CallbackFlagsOf<T>(), true));
}

}  // namespace tug

/// Registers `Type` (derived from `Base`) with the type registry. Use once, in the type's .cpp,
/// in the type's namespace.
#define TUG_COMPONENT(Type, Base)                                                              \
    const ::tug::TypeInfo& TugRegisterType_##Type() {                                          \
        static const ::tug::TypeInfo& info = ::tug::TypeRegistry::Register<Type, Base>(#Type); \
        return info;                                                                           \
    }                                                                                          \
    [[maybe_unused]] static const ::tug::TypeInfo& tugTypeAtStartup_##Type =                   \
        TugRegisterType_##Type();

/// Names a type registered with TUG_COMPONENT so the linker keeps its registration (use inside
/// a module's Register<Module>Types() function, in the type's namespace).
#define TUG_USE_TYPE(Type)                               \
    do {                                                 \
        const ::tug::TypeInfo& TugRegisterType_##Type(); \
        (void)TugRegisterType_##Type();                  \
    } while (false)

#include "engine/core/field_codec.h"
#include "engine/core/field_doc.h"

namespace tug {
template <class T>
template <class F, class C>
requires std::is_base_of_v<C, T> TypeBuilder<T>
&TypeBuilder<T>::field(std::string name, F C::*member) {
    FieldInfo f;
    f.name = name;
    f.read = [member](Component& c, const nlohmann::json& value, LoadContext& ctx) {
        FieldCodec<F>::Read(value, static_cast<T&>(c).*member, ctx);
    };
    f.clone = [member](Component& target, const Component& source, const CloneContext& ctx) {
        CloneField(static_cast<T&>(target).*member, static_cast<const T&>(source).*member, ctx);
    };
    f.type = [] { return FieldDoc<F>::Type(); };
    f.value = [member](const Component& c) {
        return FieldDoc<F>::Value(static_cast<const T&>(c).*member);
    };
    info_.fields_.push_back(std::move(f));
    return *this;
}
}  // namespace tug
