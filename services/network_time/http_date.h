#pragma once
// The "date" header of an HTTP response: "Tue, 15 Nov 1994 08:12:31 GMT" and nothing else.
#include <optional>
#include <string_view>

#include "sdk/clock/date_time.h"

namespace tug {

/// Reads exactly "ddd, dd MMM yyyy HH:mm:ss GMT" (English day and month abbreviations, any case;
/// two-digit day; the day name must match the date) as a UTC time. Any other layout, a numeric
/// zone, extra spaces or an impossible date give nullopt.
std::optional<DateTime> ParseHttpDate(std::string_view text);

}  // namespace tug
