#pragma once
// Field codecs: how a field of type T is read from JSON and copied by Instantiate.
//
// A codec is a specialisation of FieldCodec<T> with
//   static void Read(const nlohmann::json& value, T& out, LoadContext& ctx);
// and, when a plain copy is wrong (references, handles), also
//   static void Clone(T& out, const T& source, const CloneContext& ctx);
// Read reports a bad value with ctx.Fail("expected ..."), which names the file and JSON pointer.
//
// Built in: bool, integers, float, double, std::string, enums (name or number; names come from
// EnumNames<E>::Register), Vector2/3, Quaternion (z angle or [x, y, z] degrees), Color
// ("#RRGGBB[AA]" or [r, g, b, a]), Rect, std::vector<T>, references to objects and components
// (Ref<GameObject>, Ref<Transform>, Ref<AnyComponent> and raw component pointers, written
// {"ref": "<local id>"} or {"path": "Child/Leaf"}), and asset handles std::shared_ptr<T> read
// as a string path through AssetResolver<T>.
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/content_error.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace tug {

class GameObject;
class Component;

namespace detail {
const std::vector<std::unique_ptr<Component>>& ComponentsOf(const GameObject& object);
const std::string& NameOf(const GameObject& object);
/// The registered name of a C++ type, or its C++ name when unregistered.
std::string TypeNameOf(const std::type_info& type);
}  // namespace detail

/// State of one document being read: where we are (for errors), local ids and the references
/// waiting for the whole tree to exist.
class LoadContext {
  public:
    explicit LoadContext(std::string file) : file_(std::move(file)) {}
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    const std::string& file() const { return file_; }
    /// JSON pointer of the value being read.
    const std::string& pointer() const { return pointer_; }
    /// Throws a ContentError naming the file, the current pointer and `problem`.
    [[noreturn]] void Fail(std::string problem) const {
        throw ContentError(file_, pointer_, std::move(problem));
    }
    /// Same, for a place other than the current one.
    [[noreturn]] void FailAt(std::string where, std::string problem) const {
        throw ContentError(file_, std::move(where), std::move(problem));
    }

    /// Appends a pointer token while it lives.
    class Scope {
      public:
        Scope(LoadContext& ctx, std::string_view token) : ctx_(ctx), size_(ctx.pointer_.size()) {
            ctx.pointer_ += '/';
            for (char c : token) {
                if (c == '~') {
                    ctx.pointer_ += "~0";
                } else if (c == '/') {
                    ctx.pointer_ += "~1";
                } else {
                    ctx.pointer_ += c;
                }
            }
        }
        Scope(LoadContext& ctx, std::size_t index) : Scope(ctx, std::to_string(index)) {}
        ~Scope() { ctx_.pointer_.resize(size_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        LoadContext& ctx_;
        std::size_t size_;
    };

    /// Given the target object, stores what the field needs; returns "" or what is missing.
    using Assign = std::function<std::string(GameObject* target)>;
    /// Reads a reference value (null, {"ref": id} or {"path": "a/b"}) and resolves it once the
    /// document is built. Null leaves the field empty. With `strict` false the object may carry
    /// other keys (an event call).
    void DeferReference(const nlohmann::json& value, Assign assign, bool strict = true);

    /// Replaces the current pointer while it lives.
    class Place {
      public:
        Place(LoadContext& ctx, std::string pointer) : ctx_(ctx), saved_(std::move(ctx.pointer_)) {
            ctx.pointer_ = std::move(pointer);
        }
        ~Place() { ctx_.pointer_ = std::move(saved_); }
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

      private:
        LoadContext& ctx_;
        std::string saved_;
    };

    // ---- used by the document builder ----
    /// Registers a local id; a second use of the same id is an error.
    void DefineId(const std::string& id, GameObject* object);
    /// Objects paths are resolved from: the template root, or a scene's roots.
    void AddRoot(GameObject* object) { roots_.push_back(object); }
    /// Resolves every deferred reference; a dangling one is an error.
    void ResolveAll();
    /// Runs `fn` after every reference is resolved (for checks that need targets).
    void AfterResolve(std::function<void()> fn) { after_.push_back(std::move(fn)); }
    bool pathsFromRootName() const { return pathsFromRootName_; }
    /// Scenes: paths start with a root's name. Templates: paths start below the root.
    void setPathsFromRootName(bool value) { pathsFromRootName_ = value; }

  private:
    struct Pending {
        std::string where;
        std::string id;
        std::string path;
        bool byPath = false;
        Assign assign;
    };
    GameObject* FindByPath(const std::string& path) const;

    std::string file_;
    std::string pointer_;
    struct IdEntry {
        GameObject* object = nullptr;
        std::string where;
    };
    std::unordered_map<std::string, IdEntry> ids_;
    std::vector<GameObject*> roots_;
    std::vector<Pending> pending_;
    std::vector<std::function<void()>> after_;
    bool pathsFromRootName_ = false;
};

/// Maps objects of a tree being cloned to their clones.
class CloneContext {
  public:
    /// The clone of `original` if it belongs to the cloned tree; otherwise `original` itself.
    Object* Map(const Object* original) const {
        if (original == nullptr) return nullptr;
        auto it = map_.find(original);
        return it != map_.end() ? it->second : const_cast<Object*>(original);
    }
    void Add(const Object* original, Object* clone) { map_[original] = clone; }
    template <class T>
    T* MapAs(T* original) const {
        if (original == nullptr) return nullptr;
        return dynamic_cast<T*>(Map(static_cast<const Object*>(original)));
    }

  private:
    std::unordered_map<const Object*, Object*> map_;
};

template <class>
inline constexpr bool kNoFieldCodec = false;

/// Specialise for each field type (see the top of this file).
template <class T>
struct FieldCodec {
    static_assert(kNoFieldCodec<T>,
                  "no FieldCodec for this field type: specialise tug::FieldCodec<T> with Read()");
};

/// Copies a field with its codec's Clone when it has one, else by assignment.
template <class T>
void CloneField(T& out, const T& source, const CloneContext& ctx) {
    if constexpr (requires { FieldCodec<T>::Clone(out, source, ctx); }) {
        FieldCodec<T>::Clone(out, source, ctx);
    } else {
        out = source;
    }
}

namespace detail {
inline std::string Got(const nlohmann::json& j) {
    return std::string(", got ") + j.type_name();
}
inline float ReadNumber(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("wrong type: expected a number" + Got(j));
    return j.get<float>();
}
/// Reads [a, b, ...] with `min`..`max` numbers, or an object with the given keys.
inline int ReadComponents(const nlohmann::json& j, float* out, int min, int max,
                          const char* const* keys, LoadContext& ctx, const char* what) {
    if (j.is_array()) {
        const int n = static_cast<int>(j.size());
        if (n < min || n > max) {
            ctx.Fail(std::string("wrong type: expected ") + what + " as an array of " +
                     std::to_string(min) + (min == max ? "" : " to " + std::to_string(max)) +
                     " numbers");
        }
        for (int i = 0; i < n; ++i) {
            LoadContext::Scope s(ctx, static_cast<std::size_t>(i));
            out[i] = ReadNumber(j[static_cast<std::size_t>(i)], ctx);
        }
        return n;
    }
    if (j.is_object()) {
        int n = 0;
        for (auto it = j.begin(); it != j.end(); ++it) {
            int index = -1;
            for (int k = 0; k < max; ++k) {
                if (it.key() == keys[k]) index = k;
            }
            LoadContext::Scope s(ctx, it.key());
            if (index < 0) ctx.Fail("unknown key '" + it.key() + "' in " + what);
            out[index] = ReadNumber(it.value(), ctx);
            n = std::max(n, index + 1);
        }
        return n;
    }
    ctx.Fail(std::string("wrong type: expected ") + what + Got(j));
}

template <class T>
T* ResolveAs(GameObject* object) {
    if constexpr (std::is_same_v<std::remove_const_t<T>, GameObject>) {
        return object;
    } else {
        for (const auto& c : ComponentsOf(*object)) {
            if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
        }
        return nullptr;
    }
}

template <class T>
std::string MissingText(GameObject* object) {
    return "dangling reference: object '" + NameOf(*object) + "' has no " + TypeNameOf(typeid(T));
}
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static void Read(const nlohmann::json& j, bool& out, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.Fail("wrong type: expected true or false" + detail::Got(j));
        out = j.get<bool>();
    }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct FieldCodec<T> {
    static void Read(const nlohmann::json& j, T& out, LoadContext& ctx) {
        if (j.is_number_integer()) {
            if constexpr (std::is_signed_v<T>) {
                auto v = j.get<std::int64_t>();
                if (j.is_number_unsigned() &&
                    j.get<std::uint64_t>() >
                        static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                    ctx.Fail("value out of range");
                }
                if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
                    ctx.Fail("value out of range");
                }
                out = static_cast<T>(v);
            } else {
                if (!j.is_number_unsigned()) ctx.Fail("value out of range: expected 0 or more");
                auto v = j.get<std::uint64_t>();
                if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                    ctx.Fail("value out of range");
                }
                out = static_cast<T>(v);
            }
            return;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (std::floor(d) == d && std::fabs(d) < 9e15) {
                nlohmann::json asInt = static_cast<std::int64_t>(d);
                Read(asInt, out, ctx);
                return;
            }
        }
        ctx.Fail("wrong type: expected an integer" + detail::Got(j));
    }
};

template <class T>
requires std::is_floating_point_v<T>
struct FieldCodec<T> {
    static void Read(const nlohmann::json& j, T& out, LoadContext& ctx) {
        if (!j.is_number()) ctx.Fail("wrong type: expected a number" + detail::Got(j));
        out = j.get<T>();
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail("wrong type: expected a string" + detail::Got(j));
        out = j.get<std::string>();
    }
};

/// Names of an enum's values for data files. Register once (e.g. at static initialisation):
///   static const bool kNames = EnumNames<SoundType>::Register({{"Music", SoundType::Music}, ...});
template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, E>>& Table() {
        static std::vector<std::pair<std::string, E>> table;
        return table;
    }
    static bool Register(std::initializer_list<std::pair<std::string_view, E>> names) {
        for (const auto& [name, value] : names) Table().emplace_back(std::string(name), value);
        return true;
    }
    /// The registered name of `value`, or "" when it has none.
    static std::string NameOf(E value) {
        for (const auto& [name, v] : Table()) {
            if (v == value) return name;
        }
        return {};
    }
};

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static void Read(const nlohmann::json& j, E& out, LoadContext& ctx) {
        using U = std::underlying_type_t<E>;
        if (j.is_number_integer()) {
            U raw{};
            FieldCodec<U>::Read(j, raw, ctx);
            out = static_cast<E>(raw);
            return;
        }
        if (j.is_string()) {
            const auto text = j.get<std::string>();
            for (const auto& [name, value] : EnumNames<E>::Table()) {
                if (name == text) {
                    out = value;
                    return;
                }
            }
            std::string known;
            for (const auto& [name, value] : EnumNames<E>::Table()) {
                known += (known.empty() ? "" : ", ") + name;
            }
            ctx.Fail(
                "unknown value '" + text + "' for " + detail::TypeNameOf(typeid(E)) +
                (known.empty() ? std::string(" (use its number)") : "; expected one of " + known));
        }
        ctx.Fail("wrong type: expected a name or a number" + detail::Got(j));
    }
};

template <>
struct FieldCodec<Vector2> {
    static void Read(const nlohmann::json& j, Vector2& out, LoadContext& ctx) {
        static const char* const keys[] = {"x", "y"};
        float v[2] = {out.x, out.y};
        detail::ReadComponents(j, v, 2, 2, keys, ctx, "a vector [x, y]");
        out = {v[0], v[1]};
    }
};

template <>
struct FieldCodec<Vector3> {
    static void Read(const nlohmann::json& j, Vector3& out, LoadContext& ctx) {
        static const char* const keys[] = {"x", "y", "z"};
        float v[3] = {out.x, out.y, out.z};
        int n = detail::ReadComponents(j, v, 2, 3, keys, ctx, "a vector [x, y] or [x, y, z]");
        if (j.is_array() && n == 2) v[2] = 0.0f;
        out = {v[0], v[1], v[2]};
    }
};

template <>
struct FieldCodec<Quaternion> {
    static void Read(const nlohmann::json& j, Quaternion& out, LoadContext& ctx) {
        if (j.is_number()) {
            out = Quaternion::EulerZ(j.get<float>());
            return;
        }
        static const char* const keys[] = {"x", "y", "z"};
        float v[3] = {0.0f, 0.0f, 0.0f};
        if (!j.is_array() && !j.is_object()) {
            ctx.Fail("wrong type: expected a z angle in degrees or [x, y, z] degrees" +
                     detail::Got(j));
        }
        detail::ReadComponents(j, v, 3, 3, keys, ctx, "Euler angles [x, y, z] in degrees");
        out = Quaternion::Euler(v[0], v[1], v[2]);
    }
};

template <>
struct FieldCodec<Color> {
    static void Read(const nlohmann::json& j, Color& out, LoadContext& ctx) {
        if (j.is_string()) {
            const auto text = j.get<std::string>();
            if (!Color::FromHex(text.c_str(), out)) {
                ctx.Fail("bad colour '" + text + "': expected \"#RRGGBB\" or \"#RRGGBBAA\"");
            }
            return;
        }
        static const char* const keys[] = {"r", "g", "b", "a"};
        float v[4] = {out.r, out.g, out.b, 1.0f};
        if (!j.is_array() && !j.is_object()) {
            ctx.Fail("wrong type: expected \"#RRGGBB[AA]\" or [r, g, b, a]" + detail::Got(j));
        }
        detail::ReadComponents(j, v, 3, 4, keys, ctx, "a colour [r, g, b, a] in 0..1");
        out = {v[0], v[1], v[2], v[3]};
    }
};

template <>
struct FieldCodec<Rect> {
    static void Read(const nlohmann::json& j, Rect& out, LoadContext& ctx) {
        static const char* const keys[] = {"x", "y", "width", "height"};
        float v[4] = {out.x, out.y, out.width, out.height};
        detail::ReadComponents(j, v, 4, 4, keys, ctx, "a rectangle [x, y, width, height]");
        out = {v[0], v[1], v[2], v[3]};
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("wrong type: expected an array" + detail::Got(j));
        // Sized first: deferred references keep the address of their element.
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, i);
            FieldCodec<T>::Read(j[i], out[i], ctx);
        }
    }
    static void Clone(std::vector<T>& out, const std::vector<T>& source, const CloneContext& ctx) {
        out.clear();
        out.resize(source.size());
        for (std::size_t i = 0; i < source.size(); ++i) CloneField(out[i], source[i], ctx);
    }
};

/// References to objects and components in the same document.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
        out = nullptr;
        ctx.DeferReference(j, [&out](GameObject* target) -> std::string {
            T* typed = detail::ResolveAs<T>(target);
            if (typed == nullptr) return detail::MissingText<T>(target);
            out = typed;
            return {};
        });
    }
    static void Clone(Ref<T>& out, const Ref<T>& source, const CloneContext& ctx) {
        out = ctx.MapAs<T>(source.get());
    }
};

template <class T>
requires std::is_base_of_v<Object, T>
struct FieldCodec<T*> {
    static void Read(const nlohmann::json& j, T*& out, LoadContext& ctx) {
        out = nullptr;
        ctx.DeferReference(j, [&out](GameObject* target) -> std::string {
            T* typed = detail::ResolveAs<T>(target);
            if (typed == nullptr) return detail::MissingText<T>(target);
            out = typed;
            return {};
        });
    }
    static void Clone(T*& out, const T* source, const CloneContext& ctx) {
        out = ctx.MapAs<T>(const_cast<T*>(source));
    }
};

/// Loads assets of type T by path (sprites, clips, templates...). Modules that own an asset
/// type set its resolver once at start-up.
template <class T>
class AssetResolver {
  public:
    /// Returns the asset, or null and fills `error`.
    using Fn = std::function<std::shared_ptr<T>(const std::string& path, std::string& error)>;
    static void Set(Fn fn) { Slot() = std::move(fn); }
    static bool available() { return static_cast<bool>(Slot()); }
    static std::shared_ptr<T> Resolve(const std::string& path, std::string& error) {
        if (!Slot()) {
            error = "no loader is set for assets of type " + detail::TypeNameOf(typeid(T));
            return nullptr;
        }
        return Slot()(path, error);
    }

  private:
    static Fn& Slot() {
        static Fn fn;
        return fn;
    }
};

template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<T>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        if (!j.is_string()) ctx.Fail("wrong type: expected an asset path" + detail::Got(j));
        std::string error;
        out = AssetResolver<T>::Resolve(j.get<std::string>(), error);
        if (!out) {
            ctx.Fail("cannot load '" + j.get<std::string>() + "'" +
                     (error.empty() ? std::string() : ": " + error));
        }
    }
};

}  // namespace tug
