#pragma once
// The clock anchor file: a wall-clock reading and the boot and monotonic count it was taken at.
//
//   {"wallUtc": "2024-04-10T09:30:00.250000", "bootId": "...", "sinceBootMicros": 123456}
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/clock/date_time.h"

namespace tug {

struct ClockAnchor {
    DateTime wallUtc;
    std::string bootId;
    std::int64_t sinceBootMicros = 0;  ///< never negative

    bool operator==(const ClockAnchor&) const = default;
};

struct ClockAnchorParse {
    std::optional<ClockAnchor> anchor;
    std::string error;  ///< "<name>: <what is wrong>", when there is no anchor
};

/// Reads the text of an anchor file; `name` (the file's path) starts every error.
ClockAnchorParse ParseClockAnchor(std::string_view text, std::string_view name);
/// The file's text for `anchor` (indented JSON and a final newline).
std::string SerializeClockAnchor(const ClockAnchor& anchor);

}  // namespace tug
