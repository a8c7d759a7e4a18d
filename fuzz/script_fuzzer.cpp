// The script reader: any bytes are steps in time order or one error naming the file and line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "apps/tug/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tug::ScriptParseResult parsed = tug::ParseScript(text, "fuzz.script");
    if (!parsed.ok()) {
        if (parsed.error.rfind("fuzz.script:", 0) != 0) std::abort();
        return 0;
    }
    double previous = 0.0;
    for (const tug::ScriptStep& step : parsed.steps) {
        if (!std::isfinite(step.time) || step.time < previous) std::abort();
        previous = step.time;
    }
    return 0;
}
