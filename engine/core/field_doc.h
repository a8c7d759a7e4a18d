/*
 * Chooses a type phrase and a JSON writer at compile time from the C++ type of a field. Exact
 * types have full specialisations, integers, floats and enums are picked by constraints, and
 * lists, references and assets by their wrapper. The compound writers build on the simple ones:
 * vectors, rectangles and rotations send their numbers through the float writer, and lists recurse
 * into the writer of their element type. The functions are static and share no state, so a field
 * can be described without an instance to hand.
 */
#pragma once
// Field documentation: what a reflected field holds, in words, and its value as JSON, for the
// generated component reference. FieldDoc<T>::Type() names the type as content authors write it
// ("float", "Vector2", "reference to Rigidbody2D"); FieldDoc<T>::Value(v) gives the value as JSON
// (null when it has no written form, such as a reference or an asset). Types without a
// specialisation are named by their registered or C++ name and have no written value.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/field_codec.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace tug {

// A forward declaration is enough, since the specialisation below takes an Event only by reference
// and never looks inside it.
class Event;

template <class T>
struct FieldDoc {
    static std::string Type() { return detail::TypeNameOf(typeid(T)); }
    static nlohmann::json Value(const T&) { return nullptr; }
};

template <>
struct FieldDoc<bool> {
    static std::string Type() { return "bool"; }
    static nlohmann::json Value(bool v) { return v; }
};

// bool counts as integral in the standard traits, so it is excluded here and keeps its own entry
// above.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct FieldDoc<T> {
    static std::string Type() { return "integer"; }
    static nlohmann::json Value(T v) { return v; }
};

template <class T>
requires std::is_floating_point_v<T>
struct FieldDoc<T> {
    static std::string Type() { return "float"; }
    // Infinities come back as strings, because JSON numbers cannot express them.
    static nlohmann::json Value(T v) {
        // Shortest decimal that reads back as the float: 0.1f is 0.1, not 0.100000001.
        if (!std::isfinite(v)) return v > 0 ? "infinite" : "-infinite";
        char text[32];
        std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
        // Parsing makes the result a JSON number instead of a string, so 2.0f prints as "2" and
        // becomes the integer 2. The false turns exceptions off.
        return nlohmann::json::parse(text, nullptr, false);
    }
};

template <>
struct FieldDoc<std::string> {
    static std::string Type() { return "string"; }
    static nlohmann::json Value(const std::string& v) { return v; }
};

template <class E>
requires std::is_enum_v<E>
struct FieldDoc<E> {
    static std::string Type() {
        std::string names;
        for (const auto& [name, value] : EnumNames<E>::Table()) {
            // The separator goes before every name but the first, so Left and Right give "Left,
            // Right".
            names += (names.empty() ? "" : ", ") + name;
        }
        return names.empty() ? "enum (a number)" : "enum (" + names + ")";
    }
    static nlohmann::json Value(E v) {
        std::string name = EnumNames<E>::NameOf(v);
        if (!name.empty()) return name;
        // A value without a table entry is still written, as its underlying number.
        return static_cast<std::underlying_type_t<E>>(v);
    }
};

template <>
struct FieldDoc<Vector2> {
    static std::string Type() { return "Vector2"; }
    static nlohmann::json Value(const Vector2& v) {
        // The braces build a JSON array, so (1.5, 2) becomes [1.5,2].
        return {FieldDoc<float>::Value(v.x), FieldDoc<float>::Value(v.y)};
    }
};

template <>
struct FieldDoc<Vector3> {
    static std::string Type() { return "Vector3"; }
    static nlohmann::json Value(const Vector3& v) {
        return {FieldDoc<float>::Value(v.x), FieldDoc<float>::Value(v.y),
                FieldDoc<float>::Value(v.z)};
    }
};

template <>
struct FieldDoc<Quaternion> {
    static std::string Type() { return "rotation (z degrees)"; }
    static nlohmann::json Value(const Quaternion& q) {
        // Only the z angle is kept; turns about x and y do not show in the result.
        return FieldDoc<float>::Value(q.eulerAngles().z);
    }
};

template <>
struct FieldDoc<Rect> {
    static std::string Type() { return "Rect"; }
    static nlohmann::json Value(const Rect& r) {
        return {FieldDoc<float>::Value(r.x), FieldDoc<float>::Value(r.y),
                FieldDoc<float>::Value(r.width), FieldDoc<float>::Value(r.height)};
    }
};

template <>
struct FieldDoc<Color> {
    static std::string Type() { return "Color"; }
    static nlohmann::json Value(const Color& c) {
        const Color32 b = c.to32();
        char text[16];
        // Two hex digits per channel with alpha last: 255, 128, 0, 255 gives #FF8000FF, which is
        // nine characters and the terminator.
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", b.r, b.g, b.b, b.a);
        return std::string(text);
    }
};

template <class T>
struct FieldDoc<std::vector<T>> {
    static std::string Type() { return "list of " + FieldDoc<T>::Type(); }
    static nlohmann::json Value(const std::vector<T>& v) {
        // Starting from an explicit array makes an empty list [] and not null. Elements without a
        // written form add a null each, so the length is kept.
        nlohmann::json out = nlohmann::json::array();
        for (const T& item : v) out.push_back(FieldDoc<T>::Value(item));
        return out;
    }
};

template <class T>
struct FieldDoc<Ref<T>> {
    static std::string Type() { return "reference to " + detail::TypeNameOf(typeid(T)); }
    static nlohmann::json Value(const Ref<T>&) { return nullptr; }
};

template <class T>
struct FieldDoc<T*> {
    static std::string Type() { return "reference to " + detail::TypeNameOf(typeid(T)); }
    static nlohmann::json Value(T*) { return nullptr; }
};

template <class T>
struct FieldDoc<std::shared_ptr<T>> {
    static std::string Type() {
        // Dropping const gives pointers to const and non-const assets the same name.
        return "asset path (" + detail::TypeNameOf(typeid(std::remove_const_t<T>)) + ")";
    }
    static nlohmann::json Value(const std::shared_ptr<T>&) { return nullptr; }
};

template <>
struct FieldDoc<Event> {
    static std::string Type() { return "event (list of calls)"; }
    // The array is empty whatever calls the event holds.
    static nlohmann::json Value(const Event&) { return nlohmann::json::array(); }
};

}  // namespace tug
