#pragma once
// The player's progress record and its stored text form.
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace tug
