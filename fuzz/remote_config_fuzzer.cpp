// The remote-configuration document reader: any bytes are typed values or one error naming
// the source, keeping no values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "sdk/remote_config/remote_config_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tug::ConfigDocument doc = tug::ParseConfigDocument(text, "fuzz");
    if (!doc.ok()) {
        if (doc.error.find("fuzz") == std::string::npos || !doc.values.empty()) std::abort();
        return 0;
    }
    for (const auto& [key, value] : doc.values) {
        // Only scalars are kept.
        if (std::holds_alternative<std::monostate>(value.stored())) std::abort();
    }
    return 0;
}
