// The settings text reader: any bytes are rejected with a message or read as switches that
// write back to text reading the same switches in the same order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/setting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tug::SettingsParseResult parsed = tug::ParseSettings(text);
    if (!parsed.settings) {
        if (parsed.error.empty()) std::abort();
        return 0;
    }
    tug::SettingsParseResult again = tug::ParseSettings(tug::SerializeSettings(*parsed.settings));
    if (!again.settings || again.settings->entries() != parsed.settings->entries()) std::abort();
    return 0;
}
