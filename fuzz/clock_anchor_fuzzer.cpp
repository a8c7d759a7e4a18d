// The clock anchor reader: any bytes are rejected with a message naming the file or read as an
// anchor with a count that cannot run backwards, which writes back to text reading the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sdk/clock/clock_anchor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tug::ClockAnchorParse parsed = tug::ParseClockAnchor(text, "clock_anchor.json");
    if (!parsed.anchor) {
        if (parsed.error.rfind("clock_anchor.json", 0) != 0) std::abort();
        return 0;
    }
    if (parsed.anchor->sinceBootMicros < 0) std::abort();
    tug::ClockAnchorParse again =
        tug::ParseClockAnchor(tug::SerializeClockAnchor(*parsed.anchor), "again");
    if (!again.anchor || !(*again.anchor == *parsed.anchor)) std::abort();
    return 0;
}
