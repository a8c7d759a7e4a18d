/*
 * Converts a clock anchor between its in-memory form and its JSON text, touching no file itself.
 * Parsing checks shape, then field types, then values, and stops at the first problem, so a result
 * holds either an anchor or an error.
 */
#include "sdk/clock/clock_anchor.h"

#include "engine/storage/json_file.h"

namespace tug {

ClockAnchorParse ParseClockAnchor(std::string_view text, std::string_view name) {
    ClockAnchorParse result;
    const JsonResult parsed = ParseJson(text, name);
    if (!parsed) {
        // Passed on without `prefix`, since ParseJson was already given `name`.
        result.error = parsed.error;
        return result;
    }
    const std::string prefix = std::string(name) + ": ";
    const nlohmann::json& doc = parsed.value;
    if (!doc.is_object()) {
        result.error = prefix + "an anchor must be an object, found " + doc.type_name();
        return result;
    }
    for (const char* key : {"wallUtc", "bootId", "sinceBootMicros"}) {
        if (!doc.contains(key)) {
            result.error = prefix + "\"" + key + "\" is missing";
            return result;
        }
    }
    std::string wall, error;
    long long micros = 0;
    ClockAnchor anchor;
    // The || chain stops at the first failed read, so `error` describes that field alone.
    if (!ReadString(doc, "wallUtc", wall, error) ||
        !ReadString(doc, "bootId", anchor.bootId, error) ||
        !ReadInt64(doc, "sinceBootMicros", micros, error)) {
        result.error = prefix + error;
        return result;
    }
    const auto wallUtc = DateTime::ParseIso(wall);
    if (!wallUtc) {
        result.error = prefix + "\"wallUtc\" is not a date and time: '" + wall + "'";
        return result;
    }
    // Zero is accepted; a negative count would break the rule ClockAnchor states for this field.
    if (micros < 0) {
        result.error = prefix + "\"sinceBootMicros\" is negative";
        return result;
    }
    anchor.wallUtc = *wallUtc;
    anchor.sinceBootMicros = micros;
    result.anchor = std::move(anchor);
    return result;
}

std::string SerializeClockAnchor(const ClockAnchor& anchor) {
    // These keys must match the ones ParseClockAnchor requires, or a saved anchor could not be
    // read back.
    const nlohmann::json json = {{"wallUtc", anchor.wallUtc.ToIsoString()},
                                 {"bootId", anchor.bootId},
                                 {"sinceBootMicros", anchor.sinceBootMicros}};
    return json.dump(2) + "\n";
}

}  // namespace tug
