/*
 * Turns the fixed 29-character date text of an HTTP header into a UTC DateTime, or nullopt when
 * something does not fit. ParseHttpDate checks the length first, picks names and numbers from
 * fixed positions through FindName and Digits, then checks the civil date and its weekday.
 */
#include "services/network_time/http_date.h"

#include <cctype>

namespace tug {
namespace {

constexpr const char* kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};

// Index of the three letters at `at` in `names`, case ignored; -1 when none.
int FindName(std::string_view text, std::size_t at, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        bool same = true;
        for (std::size_t k = 0; k < 3; ++k) {
            const char c =
                static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + k])));
            if (c != names[i][k]) {
                same = false;
                break;
            }
        }
        if (same) return i;
    }
    return -1;
}

// Writes `out` only when the whole run is digits. Neither this helper nor FindName checks bounds,
// so the length test in ParseHttpDate has to come first.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

}  // namespace

std::optional<DateTime> ParseHttpDate(std::string_view text) {
    // "Tue, 15 Nov 1994 08:12:31 GMT"
    //  0123456789012345678901234567 8
    if (text.size() != 29) return std::nullopt;
    const int weekday = FindName(text, 0, kDays, 7);
    // The +1 makes months 1-based: "nov" is index 10 and gives 11, while an unknown name gives 0
    // and fails the test below.
    const int month = FindName(text, 8, kMonths, 12) + 1;
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (weekday < 0 || month <= 0 || text.substr(3, 2) != ", " || !Digits(text, 5, 2, day) ||
        text[7] != ' ' || text[11] != ' ' || !Digits(text, 12, 4, year) || text[16] != ' ' ||
        !Digits(text, 17, 2, hour) || text[19] != ':' || !Digits(text, 20, 2, minute) ||
        text[22] != ':' || !Digits(text, 23, 2, second) || text.substr(25) != " GMT") {
        return std::nullopt;
    }
    if (!DateTime::IsValidCivil(year, month, day, hour, minute, second)) return std::nullopt;
    const DateTime parsed = DateTime::FromCivil(year, month, day, hour, minute, second);
    // kDays starts at Sunday to match dayOfWeek(): 15 Nov 1994 is a Tuesday, index 2, so "Wed" in
    // front of it is rejected.
    if (static_cast<int>(parsed.dayOfWeek()) != weekday) return std::nullopt;
    return parsed;
}

}  // namespace tug
