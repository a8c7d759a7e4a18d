// The progress file reader: any bytes are rejected with a message or read as a record that
// writes back to text reading the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/user.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tug::UserParseResult parsed = tug::ParseUser(text);
    if (!parsed.user) {
        if (parsed.error.empty()) std::abort();  // a rejection always says why
        return 0;
    }
    tug::UserParseResult again = tug::ParseUser(tug::SerializeUser(*parsed.user));
    if (!again.user || !(*again.user == *parsed.user)) std::abort();
    return 0;
}
