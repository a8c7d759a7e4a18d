#pragma once
// DateTime: a calendar date and time to the microsecond on the proleptic Gregorian calendar.
//
// A DateTime carries no zone: whether it is a local or a UTC time is told by the function that
// produced it (`UtcNow()` / `LocalNow()` and so on). Arithmetic is plain arithmetic on the
// calendar, as a wall clock reads it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tug {

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
  public:
    static constexpr std::int64_t kMicrosPerSecond = 1'000'000;
    /// 0001-01-01 00:00:00, in microseconds from 1970-01-01 00:00:00.
    static constexpr std::int64_t kMinMicros = -62'135'596'800LL * kMicrosPerSecond;

    /// The minimum date, 0001-01-01 00:00:00.
    constexpr DateTime() = default;
    static constexpr DateTime MinValue() { return DateTime(); }
    /// Microseconds from 1970-01-01 00:00:00.
    static constexpr DateTime FromUnixMicros(std::int64_t micros) { return DateTime(micros); }
    static DateTime FromUnixSeconds(double seconds);
    /// Fields as read on a calendar; month 1-12, day 1-31, hour 0-23. Out-of-range fields are
    /// the caller's fault: check them with IsValidCivil first when they come from outside.
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int microsecond = 0);
    static bool IsValidCivil(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0);
    static int DaysInMonth(int year, int month);

    constexpr std::int64_t unixMicros() const { return micros_; }
    double unixSeconds() const { return static_cast<double>(micros_) / kMicrosPerSecond; }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int microsecond() const;
    DayOfWeek dayOfWeek() const;
    /// Midnight of the same day.
    DateTime date() const;

    DateTime AddMicros(std::int64_t micros) const { return DateTime(micros_ + micros); }
    /// Rounded to the nearest microsecond.
    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(int minutes) const { return AddMicros(minutes * 60 * kMicrosPerSecond); }
    DateTime AddHours(int hours) const { return AddMicros(hours * 3600LL * kMicrosPerSecond); }
    DateTime AddDays(int days) const { return AddMicros(days * 86400LL * kMicrosPerSecond); }
    /// Same day and time `months` later; the day is clamped to the length of the target month
    /// (31 January + 1 month = 28 or 29 February).
    DateTime AddMonths(int months) const;

    /// this - other, in seconds.
    double SecondsSince(DateTime other) const {
        return static_cast<double>(micros_ - other.micros_) / kMicrosPerSecond;
    }

    /// "2024-04-10T21:00:00", with ".123456" when there is a fraction of a second.
    std::string ToIsoString() const;
    /// Reads what ToIsoString writes (the fraction is optional); nullopt for anything else.
    static std::optional<DateTime> ParseIso(std::string_view text);

    constexpr auto operator<=>(const DateTime&) const = default;

  private:
    constexpr explicit DateTime(std::int64_t micros) : micros_(micros) {}
    std::int64_t micros_ = kMinMicros;
};

}  // namespace tug
