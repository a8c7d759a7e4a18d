#pragma once
// The player's progress record and its stored text form.
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tug {

/// Progress that survives between runs.
struct User {
    /// Highest level number (1-based) the player may play; the play button starts with it.
    int HighestLevel = 1;
    /// Bonus levels completed; also the 0-based index of the next bonus level to offer.
    int HighestBonusLevel = 0;

    bool operator==(const User&) const = default;
};

/// Compact JSON, members in this order: {"HighestLevel":1,"HighestBonusLevel":0}.
std::string SerializeUser(const User& user);

struct UserParseResult {
    std::optional<User> user;
    std::string error;  ///< what is wrong and where, when `user` is empty
};

/// Reads the stored text. A missing member keeps its default; other members are ignored; a member
/// that is not an integer in the int range makes the whole text unreadable.
UserParseResult ParseUser(std::string_view text);

/// One stored number the game cannot play with, and the nearest one it can.
struct ProgressRepair {
    const char* member;  ///< "HighestLevel" or "HighestBonusLevel"
    int stored;
    int read;
};

/// Brings a record read from disk into the range the game plays: `HighestLevel` at least 1 (any
/// higher number is fine, the catalogue replays random levels there) and `HighestBonusLevel`
/// from 0 to `bonusLevels`, the size of the bonus list when it is known. Returns what it changed.
std::vector<ProgressRepair> FitUser(User& user, std::optional<int> bonusLevels = std::nullopt);

/// Describes the repairs for a log line: member "HighestLevel" was 0, read as 1.
std::string DescribeRepairs(const std::vector<ProgressRepair>& repairs);

/// n + 1, or n when it is already the largest int: level numbers stop at the top instead of
/// wrapping to a negative number that no list can serve.
constexpr int SaturatingIncrement(int n) {
    return n < std::numeric_limits<int>::max() ? n + 1 : n;
}

}  // namespace tug
