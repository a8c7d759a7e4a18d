/*
 * Converts the player's progress to JSON text and back, and brings its numbers into range.
 * ParseUser checks only form and type, so a parsed user may still hold 0 or a negative level until
 * FitUser is run on it. FitUser reports what it changed, and DescribeRepairs turns that report
 * into readable text.
 */
#include "game/user.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace tug {

// Both members are integers, so nothing needs escaping.
std::string SerializeUser(const User& user) {
    // Written by hand so the member order and the compact form never depend on a library.
    return "{\"HighestLevel\":" + std::to_string(user.HighestLevel) +
           ",\"HighestBonusLevel\":" + std::to_string(user.HighestBonusLevel) + "}";
}

namespace {
// Returns true for a missing member as well. On failure it sets the error and leaves the output
// value untouched.
bool ReadIntMember(const nlohmann::json& doc, const char* key, int& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;  // keeps the default
    const auto& v = *it;
    // A number written with a fraction, such as 3.0, is stored as floating point and is refused as
    // not an integer.
    if (v.is_number_integer()) {
        // Unsigned values above the int64 range also land here as unsigned.
        if (v.is_number_unsigned()) {
            // Read at full width before comparing, so 3000000000 is reported as out of range
            // instead of wrapping to a negative int.
            auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                out = static_cast<int>(u);
                return true;
            }
        } else {
            auto i = v.get<std::int64_t>();
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) {
                out = static_cast<int>(i);
                return true;
            }
        }
        error = std::string("member \"") + key + "\" is out of the int range";
        return false;
    }
    error = std::string("member \"") + key + "\" is not an integer";
    return false;
}
}  // namespace

UserParseResult ParseUser(std::string_view text) {
    UserParseResult result;
    nlohmann::json doc;
    try {
        // Progress files are tiny; a depth limit keeps hostile nesting from reaching the parser.
        int depth = 0;
        for (char c : text) {
            if (c == '[' || c == '{') {
                // A depth of 64 passes and 65 is refused before the parser is called.
                if (++depth > 64) {
                    result.error = "nesting is deeper than 64 levels";
                    return result;
                }
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        doc = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        result.error = std::string("not valid JSON (") + e.what() + ")";
        return result;
    }
    if (!doc.is_object()) {
        result.error = "the document is not a JSON object";
        return result;
    }
    User user;
    // Evaluation stops at the first bad member, so the error names that one. The values go into a
    // local user, which leaves the result without a user on failure.
    if (!ReadIntMember(doc, "HighestLevel", user.HighestLevel, result.error) ||
        !ReadIntMember(doc, "HighestBonusLevel", user.HighestBonusLevel, result.error)) {
        return result;
    }
    result.user = user;
    return result;
}

std::vector<ProgressRepair> FitUser(User& user, std::optional<int> bonusLevels) {
    std::vector<ProgressRepair> repairs;
    auto fit = [&repairs](const char* member, int& value, int lowest, int highest) {
        const int fitted = value < lowest ? lowest : (value > highest ? highest : value);
        if (fitted == value) return;
        // Recorded before the assignment, while the stored value is still available.
        repairs.push_back({member, value, fitted});
        value = fitted;
    };
    fit("HighestLevel", user.HighestLevel, 1, std::numeric_limits<int>::max());
    // Without a known bonus count there is no upper limit. A negative count is treated as 0 so
    // that the range cannot turn upside down. With 5 bonus levels a stored 9 becomes 5.
    fit("HighestBonusLevel", user.HighestBonusLevel, 0,
        bonusLevels ? std::max(*bonusLevels, 0) : std::numeric_limits<int>::max());
    return repairs;
}

// A level of 0 raised to 1 reads: member "HighestLevel" was 0, read as 1. No repairs give an empty
// string.
std::string DescribeRepairs(const std::vector<ProgressRepair>& repairs) {
    std::string text;
    for (const ProgressRepair& r : repairs) {
        if (!text.empty()) text += ", ";
        text += std::string("member \"") + r.member + "\" was " + std::to_string(r.stored) +
                ", read as " + std::to_string(r.read);
    }
    return text;
}

}  // namespace tug
