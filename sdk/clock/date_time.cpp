/*
 * Converts between a signed count of microseconds since 1970 and calendar fields, and reads and
 * writes ISO text. The count is the only state: each field is worked out from it on demand by
 * splitting it into a whole day and the time within that day. The split rounds down, so dates
 * before 1970 work the same way as later ones. No time zone is applied anywhere. FromCivil does
 * not check its input, so outside values should pass IsValidCivil first, as ParseIso does.
 */
#include "sdk/clock/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace tug {
namespace {

constexpr std::int64_t kMicrosPerDay = 86400LL * DateTime::kMicrosPerSecond;

// C++ division rounds towards zero, which would put times just before 1970 on the wrong day. For a
// = -1 and b = kMicrosPerDay the quotient is 0 with a remainder, so the result is corrected to -1,
// the last day of 1969.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::chrono::year_month_day Civil(std::int64_t micros) {
    return std::chrono::year_month_day{
        std::chrono::sys_days{std::chrono::days{FloorDiv(micros, kMicrosPerDay)}}};
}

// Always from 0 to kMicrosPerDay - 1, even for negative input: -1 gives 86399999999, the last
// microsecond of the day.
std::int64_t MicrosOfDay(std::int64_t micros) {
    return micros - FloorDiv(micros, kMicrosPerDay) * kMicrosPerDay;
}

// Accepts digits only, with no sign or space, and leaves out untouched on failure.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

}  // namespace

// Rounds to the nearest microsecond, with halves going away from zero.
DateTime DateTime::FromUnixSeconds(double seconds) {
    return DateTime(static_cast<std::int64_t>(std::llround(seconds * kMicrosPerSecond)));
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                             int microsecond) {
    using namespace std::chrono;
    const sys_days days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)}};
    // The time parts are simply added, so an hour of 24 would run into the next day.
    const std::int64_t micros = days.time_since_epoch().count() * kMicrosPerDay +
                                ((hour * 60LL + minute) * 60LL + second) * kMicrosPerSecond +
                                microsecond;
    return DateTime(micros);
}

bool DateTime::IsValidCivil(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    // The month must already be known to be valid here, because DaysInMonth does not check it.
    if (day < 1 || day > DaysInMonth(year, month)) return false;
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// The calendar's own last day covers leap years: February has 29 days in 2024 and 28 in 2023.
int DateTime::DaysInMonth(int year, int month) {
    using namespace std::chrono;
    const year_month_day_last last{std::chrono::year{year} /
                                   std::chrono::month{static_cast<unsigned>(month)} /
                                   std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

int DateTime::year() const {
    return static_cast<int>(Civil(micros_).year());
}
int DateTime::month() const {
    return static_cast<int>(static_cast<unsigned>(Civil(micros_).month()));
}
int DateTime::day() const {
    return static_cast<int>(static_cast<unsigned>(Civil(micros_).day()));
}
int DateTime::hour() const {
    return static_cast<int>(MicrosOfDay(micros_) / (3600LL * kMicrosPerSecond));
}
int DateTime::minute() const {
    // The remainder drops whole hours: 3661 seconds into the day is 61 minutes, which gives 1.
    return static_cast<int>(MicrosOfDay(micros_) / (60LL * kMicrosPerSecond) % 60);
}
int DateTime::second() const {
    return static_cast<int>(MicrosOfDay(micros_) / kMicrosPerSecond % 60);
}
int DateTime::microsecond() const {
    return static_cast<int>(MicrosOfDay(micros_) % kMicrosPerSecond);
}

DayOfWeek DateTime::dayOfWeek() const {
    const std::chrono::weekday wd{
        std::chrono::sys_days{std::chrono::days{FloorDiv(micros_, kMicrosPerDay)}}};
    // c_encoding counts from Sunday as 0 to Saturday as 6, so the cast relies on DayOfWeek using
    // the same numbers.
    return static_cast<DayOfWeek>(wd.c_encoding());
}

DateTime DateTime::date() const {
    return DateTime(FloorDiv(micros_, kMicrosPerDay) * kMicrosPerDay);
}

DateTime DateTime::AddSeconds(double seconds) const {
    return DateTime(micros_ + static_cast<std::int64_t>(std::llround(seconds * kMicrosPerSecond)));
}

DateTime DateTime::AddMonths(int months) const {
    // Counts months from zero so that year changes fall out of the division. January 2024 plus 1
    // is 24289, giving year 2024 and month 2; minus 1 is 24287, giving 2023 and month 12.
    const int total = year() * 12 + (month() - 1) + months;
    const int y = total / 12;
    const int m = total % 12 + 1;
    // Clamps to the end of a shorter month: 31 January 2024 plus one month is 29 February. Going
    // back a month then gives 29 January, so the step cannot always be undone.
    const int d = std::min(day(), DaysInMonth(y, m));
    return DateTime(FromCivil(y, m, d).micros_ + MicrosOfDay(micros_));
}

std::string DateTime::ToIsoString() const {
    char buffer[48];
    const int micro = microsecond();
    // Leaving out a zero fraction gives 19 characters for a four-digit year, and 26 with it, the
    // two lengths ParseIso accepts.
    if (micro == 0) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year(), month(),
                      day(), hour(), minute(), second());
    } else {
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%06d", year(), month(),
                      day(), hour(), minute(), second(), micro);
    }
    return buffer;
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, us = 0;
    // Checked first, so the fixed positions read below lie inside the text.
    if (text.size() != 19 && text.size() != 26) return std::nullopt;
    if (!ReadDigits(text, 0, 4, y) || text[4] != '-' || !ReadDigits(text, 5, 2, mo) ||
        text[7] != '-' || !ReadDigits(text, 8, 2, d) || text[10] != 'T' ||
        !ReadDigits(text, 11, 2, h) || text[13] != ':' || !ReadDigits(text, 14, 2, mi) ||
        text[16] != ':' || !ReadDigits(text, 17, 2, s)) {
        return std::nullopt;
    }
    if (text.size() == 26 && (text[19] != '.' || !ReadDigits(text, 20, 6, us))) return std::nullopt;
    // Catches text that is well formed but no real date, such as 29 February 2023, before
    // FromCivil would turn it into another day.
    if (!IsValidCivil(y, mo, d, h, mi, s)) return std::nullopt;
    return FromCivil(y, mo, d, h, mi, s, us);
}

}  // namespace tug
