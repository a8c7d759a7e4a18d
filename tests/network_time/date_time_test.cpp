/*
 * Checks a calendar date-time value: its civil fields, default value, month arithmetic and ISO
 * text. Many expected values are themselves built with FromCivil, so the first test, which
 * compares plain numbers field by field, underpins the others.
 */
#include "sdk/clock/date_time.h"

#include <gtest/gtest.h>

namespace tug {
namespace {

TEST(DateTimeTest, CivilFieldsRoundTrip) {
    const DateTime t = DateTime::FromCivil(2024, 4, 10, 13, 5, 9, 250);
    EXPECT_EQ(t.year(), 2024);
    EXPECT_EQ(t.month(), 4);
    EXPECT_EQ(t.day(), 10);
    EXPECT_EQ(t.hour(), 13);
    EXPECT_EQ(t.minute(), 5);
    EXPECT_EQ(t.second(), 9);
    EXPECT_EQ(t.microsecond(), 250);
    EXPECT_EQ(t.dayOfWeek(), DayOfWeek::Wednesday);
    EXPECT_EQ(DateTime::FromUnixMicros(0), DateTime::FromCivil(1970, 1, 1));
}

TEST(DateTimeTest, MinValueIsYearOne) {
    const DateTime min;
    EXPECT_EQ(min, DateTime::FromCivil(1, 1, 1));
    EXPECT_EQ(min.dayOfWeek(), DayOfWeek::Monday);
    EXPECT_EQ(min.hour(), 0);
    // One second before the Unix epoch, a remainder taken without flooring would give -1 instead
    // of 59.
    EXPECT_EQ(DateTime::FromCivil(1969, 12, 31, 23, 59, 59).second(), 59);
}

TEST(DateTimeTest, AddMonthsClampsTheDay) {
    // February 2024 has no 31st, so the day drops to 29 while the hour stays 8.
    EXPECT_EQ(DateTime::FromCivil(2024, 1, 31, 8).AddMonths(1),
              DateTime::FromCivil(2024, 2, 29, 8));
    EXPECT_EQ(DateTime::FromCivil(2023, 12, 15).AddMonths(1), DateTime::FromCivil(2024, 1, 15));
    EXPECT_EQ(DateTime::DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2024, 4), 30);
}

TEST(DateTimeTest, IsoTextRoundTripsAndRefusesOtherText) {
    const DateTime t = DateTime::FromCivil(2024, 4, 10, 21, 0, 0, 123456);
    EXPECT_EQ(t.ToIsoString(), "2024-04-10T21:00:00.123456");
    EXPECT_EQ(DateTime::ParseIso(t.ToIsoString()), t);
    EXPECT_EQ(DateTime::ParseIso("2024-04-10T21:00:00"), DateTime::FromCivil(2024, 4, 10, 21));
    // Each text has one flaw: nothing at all, a space for the T, 30 February, hour 24, a zone
    // suffix, a letter in the year.
    for (const char* bad : {"", "2024-04-10 21:00:00", "2024-02-30T00:00:00", "2024-04-10T24:00:00",
                            "2024-04-10T21:00:00Z", "x024-04-10T21:00:00"}) {
        EXPECT_FALSE(DateTime::ParseIso(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace tug
