// The consent file reader: any bytes are rejected with a message naming the file or read as a
// stored consent that writes back to text reading the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sdk/consent/consent_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tug::StoredConsentParse parsed = tug::ParseConsentFile(text, "consent.json");
    if (!parsed.consent) {
        if (parsed.error.rfind("consent.json", 0) != 0) std::abort();
        return 0;
    }
    tug::StoredConsentParse again =
        tug::ParseConsentFile(tug::SerializeConsentFile(*parsed.consent), "again");
    if (!again.consent || !(*again.consent == *parsed.consent)) std::abort();
    return 0;
}
