#pragma once
// JSON text and files: parsing with errors that name the place, a nesting limit, and typed reads
// of object members that reject wrong types and values that do not fit.
//
// Numbers: a number too large for a double (1e400) is an error; integers beyond the int64 range
// stay unsigned or floating, so the typed reads below catch them instead of wrapping.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "engine/storage/atomic_file.h"

namespace tug {

/// Deepest nesting of arrays and objects accepted; deeper text is rejected before parsing.
inline constexpr int kMaxJsonDepth = 512;

template <class Json>
struct BasicJsonResult {
    bool ok = false;
    bool notFound = false;  ///< only from the file readers: the file does not exist
    /// Only from the file readers: not a regular file, or too large (see ReadDataFile).
    bool refused = false;
    Json value;
    /// "<name>: parse error at line L, column C: <what>", or the read error, when not ok.
    std::string error;

    explicit operator bool() const { return ok; }
};
using JsonResult = BasicJsonResult<nlohmann::json>;
using OrderedJsonResult = BasicJsonResult<nlohmann::ordered_json>;

/// Parses `text`; `name` (a file name, a preference key) starts every error message.
JsonResult ParseJson(std::string_view text, std::string_view name, int maxDepth = kMaxJsonDepth);
/// The same, keeping members in the order they appear.
OrderedJsonResult ParseOrderedJson(std::string_view text, std::string_view name,
                                   int maxDepth = kMaxJsonDepth);

/// Reads (through ReadDataFile, with its limits) and parses a whole file; errors start with the
/// path.
JsonResult ReadJsonFile(const std::string& path);
OrderedJsonResult ReadOrderedJsonFile(const std::string& path);

/// Writes `value` as compact JSON (no whitespace), replacing the file atomically. A string that
/// is not valid UTF-8 fails the write and leaves the old file.
AtomicFile::WriteResult WriteJsonFile(const std::string& path, const nlohmann::json& value);
AtomicFile::WriteResult WriteJsonFile(const std::string& path, const nlohmann::ordered_json& value);

// Typed reads of the member `key` of `object`. A missing member returns true and leaves `out`
// as it was (so it keeps its default). A member of the wrong type or a value that does not fit
// returns false, leaves `out` as it was and sets `error` to a message naming the key
// ("\"HighestLevel\" must be an integer, found string"). Also false when `object` is not an
// object. Defined for nlohmann::json and nlohmann::ordered_json.

/// An integer in the int range; a whole floating value (3.0) is accepted.
template <class Json>
bool ReadInt(const Json& object, std::string_view key, int& out, std::string& error);
/// An integer in the int64 range; a whole floating value is accepted when it fits.
template <class Json>
bool ReadInt64(const Json& object, std::string_view key, long long& out, std::string& error);
/// Any number within the float range.
template <class Json>
bool ReadFloat(const Json& object, std::string_view key, float& out, std::string& error);
template <class Json>
bool ReadDouble(const Json& object, std::string_view key, double& out, std::string& error);
template <class Json>
bool ReadBool(const Json& object, std::string_view key, bool& out, std::string& error);
template <class Json>
bool ReadString(const Json& object, std::string_view key, std::string& out, std::string& error);

}  // namespace tug
