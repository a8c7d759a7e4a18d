/*
 * Turns JSON text into values, values into files, and single object members into checked C++
 * variables. Parsing takes two passes: a light scan that tracks only strings, brackets and
 * position refuses deep nesting, then the nlohmann parser builds the value, and its exceptions
 * become error messages, with a line and column where one can be worked out. File reads pass
 * through ReadDataFile before parsing, and writes build the full text before AtomicFile::Write is
 * called. The member readers share one lookup and assign their output only after the checks have
 * passed. Templates let the sorted and the ordered JSON types use the same code, and no state
 * outlives a call.
 */
#include "engine/storage/json_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/storage/data_file.h"

namespace tug {

namespace {

// Counts bytes, not characters, so a two-byte UTF-8 letter moves the column by two. Column 0 means
// that no byte of the line has been counted yet.
struct Place {
    int line = 1;
    int column = 0;  ///< bytes into the line, from 1
};

std::string AtPlace(std::string_view name, Place place, std::string_view what) {
    return std::string(name) + ": parse error at line " + std::to_string(place.line) + ", column " +
           std::to_string(place.column) + ": " + std::string(what);
}

/// Walks the text outside strings, calling `visit(index, place)` for each such byte. Stops
/// when `visit` returns false.
template <class Visit>
void WalkOutsideStrings(std::string_view text, Visit&& visit) {
    Place place;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The place moves before the string check, so bytes inside strings count as well and a
        // place reported after a string is still right.
        if (c == '\n') {
            ++place.line;
            place.column = 0;
        } else {
            ++place.column;
        }
        if (inString) {
            // A backslash shields exactly one byte. In "a\"b" the middle quote does not end the
            // string; in "a\\" the second backslash is the shielded byte, so the quote after it
            // does.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (!visit(i, place)) return;
    }
}

/// Finds nesting deeper than `maxDepth` before the recursive parts of the library see it.
bool CheckDepth(std::string_view text, std::string_view name, int maxDepth, std::string& error) {
    // Brackets are counted without matching their kinds, so `[}` balances here; the parser is the
    // one to reject it afterwards.
    int depth = 0;
    bool tooDeep = false;
    WalkOutsideStrings(text, [&](std::size_t i, Place place) {
        const char c = text[i];
        if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                error = AtPlace(name, place,
                                "nesting deeper than " + std::to_string(maxDepth) + " levels");
                tooDeep = true;
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The check for a positive depth keeps stray closing brackets from taking the count
            // below zero, which would let later text nest deeper than the limit.
            --depth;
        }
        return true;
    });
    return !tooDeep;
}

// Accepts a loose superset of number syntax. That is enough to find where a token ends, since
// strtod then does the actual reading.
bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

/// The place of the first number too large for a double, to point at it in the error.
bool FindOverflow(std::string_view text, Place& where, std::string& number) {
    bool found = false;
    // The walk visits every byte of a number, so the rest of a token already tested must be passed
    // over. Otherwise 0.0001e309, which fits as 1e305, would be tested again from its last 1 as
    // 1e309 and wrongly reported.
    std::size_t skipUntil = 0;
    WalkOutsideStrings(text, [&](std::size_t i, Place place) {
        if (i < skipUntil) return true;
        const char c = text[i];
        if (!(c == '-' || (c >= '0' && c <= '9'))) return true;
        std::size_t end = i;
        while (end < text.size() && IsNumberChar(text[end])) ++end;
        skipUntil = end;
        // The copy gives strtod a terminated string that ends with the token; `text` is a view and
        // need not be terminated.
        const std::string token(text.substr(i, end - i));
        // Catches overflow of either sign. A number too small for a double, such as 1e-400, comes
        // back as zero or close to it and is not reported.
        if (std::isinf(std::strtod(token.c_str(), nullptr))) {
            where = place;
            number = token;
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

/// The line and column (both from 1) of the byte at `index`; just past the end when `index`
/// is the size of the text.
Place PlaceOf(std::string_view text, std::size_t index) {
    Place place;
    // An error at the end of the input can point past the last byte, so the index is clamped
    // before the loop reads up to it.
    index = std::min(index, text.size());
    for (std::size_t i = 0; i < index; ++i) {
        if (text[i] == '\n') {
            ++place.line;
            place.column = 0;
        } else {
            ++place.column;
        }
    }
    ++place.column;
    return place;
}

/// What a parse error says after the library's own "parse error at line L, column C: ".
std::string Description(const char* what) {
    // AtPlace writes a place of its own, so the library's is cut off to avoid stating it twice. A
    // message of another shape is kept whole.
    std::string_view text(what);
    const std::size_t column = text.find("column ");
    if (column != std::string_view::npos) {
        const std::size_t colon = text.find(": ", column);
        if (colon != std::string_view::npos) return std::string(text.substr(colon + 2));
    }
    return std::string(text);
}

/// The library's message without its "[json.exception.parse_error.101] " tag.
std::string Untagged(const char* what) {
    std::string_view text(what);
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find("] ");
        if (close != std::string_view::npos) text.remove_prefix(close + 2);
    }
    return std::string(text);
}

template <class Json>
BasicJsonResult<Json> Parse(std::string_view text, std::string_view name, int maxDepth) {
    BasicJsonResult<Json> result;
    if (!CheckDepth(text, name, maxDepth, result.error)) return result;
    // The two specific exception types must be caught before their common base at the end, or it
    // would take them all and the place would be lost. Both JSON types throw the same exception
    // classes, so these handlers serve either one.
    try {
        result.value = Json::parse(text.begin(), text.end());
        result.ok = true;
    } catch (const nlohmann::json::out_of_range& e) {
        // A number that overflows a double; the library names it but not its place.
        Place where;
        std::string number;
        if (FindOverflow(text, where, number)) {
            result.error = AtPlace(name, where, "number " + number + " is out of range");
        } else {
            // The rescan found no overflowing number, so the error goes out without a line and
            // column.
            result.error = std::string(name) + ": " + Untagged(e.what());
        }
    } catch (const nlohmann::json::parse_error& e) {
        // `byte` counts the bytes read, up to and including the one that did not fit.
        const std::size_t index = e.byte > 0 ? e.byte - 1 : 0;
        result.error = AtPlace(name, PlaceOf(text, index), Description(e.what()));
    } catch (const nlohmann::json::exception& e) {
        result.error = std::string(name) + ": " + Untagged(e.what());
    }
    return result;
}

template <class Json>
BasicJsonResult<Json> ReadFile(const std::string& path) {
    DataFileRead read = ReadDataFile(path);
    if (!read) {
        BasicJsonResult<Json> result;
        // Both flags are passed on so that a caller can tell a missing or refused file from one
        // that was read but does not parse; for the latter they stay false.
        result.notFound = read.notFound;
        result.refused = read.refused;
        result.error = read.error;
        return result;
    }
    return Parse<Json>(read.bytes, path, kMaxJsonDepth);
}

template <class Json>
AtomicFile::WriteResult WriteFile(const std::string& path, const Json& value) {
    std::string text;
    try {
        // Serializing throws on a string that is not valid UTF-8. It happens before
        // AtomicFile::Write is called, so a failure here never touches the file.
        text = value.dump();
    } catch (const nlohmann::json::exception& e) {
        AtomicFile::WriteResult result;
        result.error = "cannot write " + path + ": " + Untagged(e.what());
        return result;
    }
    return AtomicFile::Write(path, text);
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

/// Finds the member; false with `error` when `object` is not an object. `member` is null
/// when the key is absent.
template <class Json>
bool Member(const Json& object, std::string_view key, const Json*& member, std::string& error) {
    member = nullptr;
    if (!object.is_object()) {
        error = "cannot read " + Quoted(key) + ": expected an object, found " +
                std::string(object.type_name());
        return false;
    }
    const auto it = object.find(std::string(key));
    // Points into `object` rather than at a copy, so it is good only while the object lives and is
    // not changed.
    if (it != object.end()) member = &*it;
    return true;
}

std::string NumberText(double value) {
    // Uses the JSON writer's format, so 2.5 reads as 2.5 and not as 2.500000; a value that is not
    // finite reads as null.
    return nlohmann::json(value).dump();
}

/// Reads a whole number within [low, high].
template <class Json, class Int>
bool ReadWhole(const Json& object, std::string_view key, Int& out, std::string& error,
               const char* rangeName) {
    const Json* member = nullptr;
    if (!Member(object, key, member, error)) return false;
    // Only an absent key counts as missing. A member that is present but null goes on to the type
    // checks and fails with "found null".
    if (member == nullptr) return true;
    constexpr Int low = std::numeric_limits<Int>::min();
    constexpr Int high = std::numeric_limits<Int>::max();
    auto outOfRange = [&](const std::string& text) {
        error = Quoted(key) + " is out of the " + rangeName + " range: " + text;
        return false;
    };
    // Must come before the signed case, because is_number_integer() is true for unsigned values
    // too. Read as int64, 18446744073709551615 would wrap to -1 and pass as in range.
    if (member->is_number_unsigned()) {
        const auto value = member->template get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(high)) return outOfRange(std::to_string(value));
        out = static_cast<Int>(value);
        return true;
    }
    if (member->is_number_integer()) {
        const auto value = member->template get<std::int64_t>();
        if (value < low || value > high) return outOfRange(std::to_string(value));
        out = static_cast<Int>(value);
        return true;
    }
    if (member->is_number_float()) {
        const double value = member->template get<double>();
        if (!std::isfinite(value) || std::trunc(value) != value) {
            error = Quoted(key) + " must be a whole number, found " + NumberText(value);
            return false;
        }
        // 2^63 as a double is just above the int64 range, so compare with strict bounds.
        if (value < static_cast<double>(low) || value >= -static_cast<double>(low) ||
            value > static_cast<double>(high)) {
            // For int64 the upper limit rounds up to 2^63 as a double, so 9223372036854775808.0 is
            // not greater than it; the comparison with the negated lower limit is what stops that
            // value.
            return outOfRange(NumberText(value));
        }
        // Converting a double outside the target's range is undefined behaviour, so the range test
        // has to come before this cast.
        out = static_cast<Int>(value);
        return true;
    }
    error = Quoted(key) + " must be an integer, found " + std::string(member->type_name());
    return false;
}

template <class Json, class Float>
bool ReadReal(const Json& object, std::string_view key, Float& out, std::string& error,
              const char* rangeName) {
    const Json* member = nullptr;
    if (!Member(object, key, member, error)) return false;
    if (member == nullptr) return true;
    if (!member->is_number()) {
        error = Quoted(key) + " must be a number, found " + std::string(member->type_name());
        return false;
    }
    const double value = member->template get<double>();
    // The comparison is made in double, before narrowing. For float, 1e39 is refused because it is
    // above about 3.4e38; for double, a finite value cannot fail the second test.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<Float>::max()) {
        error = Quoted(key) + " is out of the " + rangeName + " range: " + NumberText(value);
        return false;
    }
    // Only the magnitude was checked, so precision may be lost: 0.1 becomes the nearest float, and
    // 1e-60 becomes 0 without an error.
    out = static_cast<Float>(value);
    return true;
}

}  // namespace

JsonResult ParseJson(std::string_view text, std::string_view name, int maxDepth) {
    return Parse<nlohmann::json>(text, name, maxDepth);
}

OrderedJsonResult ParseOrderedJson(std::string_view text, std::string_view name, int maxDepth) {
    return Parse<nlohmann::ordered_json>(text, name, maxDepth);
}

JsonResult ReadJsonFile(const std::string& path) {
    return ReadFile<nlohmann::json>(path);
}

OrderedJsonResult ReadOrderedJsonFile(const std::string& path) {
    return ReadFile<nlohmann::ordered_json>(path);
}

AtomicFile::WriteResult WriteJsonFile(const std::string& path, const nlohmann::json& value) {
    return WriteFile(path, value);
}

AtomicFile::WriteResult WriteJsonFile(const std::string& path,
                                      const nlohmann::ordered_json& value) {
    return WriteFile(path, value);
}

template <class Json>
bool ReadInt(const Json& object, std::string_view key, int& out, std::string& error) {
    return ReadWhole(object, key, out, error, "int");
}

template <class Json>
bool ReadInt64(const Json& object, std::string_view key, long long& out, std::string& error) {
    return ReadWhole(object, key, out, error, "int64");
}

template <class Json>
bool ReadFloat(const Json& object, std::string_view key, float& out, std::string& error) {
    return ReadReal(object, key, out, error, "float");
}

template <class Json>
bool ReadDouble(const Json& object, std::string_view key, double& out, std::string& error) {
    return ReadReal(object, key, out, error, "double");
}

template <class Json>
bool ReadBool(const Json& object, std::string_view key, bool& out, std::string& error) {
    const Json* member = nullptr;
    if (!Member(object, key, member, error)) return false;
    if (member == nullptr) return true;
    // Nothing is converted: 0, 1 and "true" are all refused.
    if (!member->is_boolean()) {
        error = Quoted(key) + " must be true or false, found " + std::string(member->type_name());
        return false;
    }
    out = member->template get<bool>();
    return true;
}

template <class Json>
bool ReadString(const Json& object, std::string_view key, std::string& out, std::string& error) {
    const Json* member = nullptr;
    if (!Member(object, key, member, error)) return false;
    if (member == nullptr) return true;
    if (!member->is_string()) {
        error = Quoted(key) + " must be a string, found " + std::string(member->type_name());
        return false;
    }
    out = member->template get<std::string>();
    return true;
}

// The reader templates are defined in this source file and only declared in the header, so they
// are instantiated here for both JSON types. A new reader needs a line in this list, or callers in
// other source files will compile but fail to link.
#define TUG_JSON_READERS(Json)                                                              \
    template bool ReadInt<Json>(const Json&, std::string_view, int&, std::string&);         \
    template bool ReadInt64<Json>(const Json&, std::string_view, long long&, std::string&); \
    template bool ReadFloat<Json>(const Json&, std::string_view, float&, std::string&);     \
    template bool ReadDouble<Json>(const Json&, std::string_view, double&, std::string&);   \
    template bool ReadBool<Json>(const Json&, std::string_view, bool&, std::string&);       \
    template bool ReadString<Json>(const Json&, std::string_view, std::string&, std::string&);

TUG_JSON_READERS(nlohmann::json)
TUG_JSON_READERS(nlohmann::ordered_json)
#undef TUG_JSON_READERS

}  // namespace tug
