/*
 * Turns the server's JSON text into typed configuration values, accepting a flat object and
 * rejecting the whole document at the first unsuitable member. Errors name the source and a JSON
 * pointer to the place. Single words from scripts go through the same number typing, so a number
 * set by script gets the type it would have in a document.
 */
#include "sdk/remote_config/remote_config_document.h"

#include <limits>

#include "engine/storage/json_file.h"
#include "sdk/dispatcher/script_args.h"

namespace tug {
namespace {

// Escapes a key for a JSON pointer, where "/" separates levels and "~" starts an escape: a/b~c
// becomes /a~1b~0c. Going character by character keeps an inserted "~" from being escaped again.
std::string PointerToken(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return "/" + out;
}

std::string Malformed(const std::string& source, const std::string& pointer,
                      const std::string& problem) {
    return "malformed document at " + source + ", JSON pointer \"" + pointer + "\": " + problem;
}

}  // namespace

ConfigDocument ParseConfigDocument(const std::string& text, const std::string& source) {
    ConfigDocument doc;
    auto parsed = ParseOrderedJson(text, source);
    if (!parsed) {
        // ParseJson's error starts with the name given; the pointer of a text that does not
        // parse is the whole document.
        std::string detail = parsed.error;
        const std::string prefix = source + ": ";
        // Malformed adds the source itself, so leaving the prefix in would name it twice.
        if (detail.rfind(prefix, 0) == 0) detail.erase(0, prefix.size());
        doc.error = Malformed(source, "", detail);
        return doc;
    }
    const nlohmann::ordered_json& root = parsed.value;
    if (!root.is_object()) {
        doc.error = Malformed(
            source, "",
            std::string("the document must be an object of keys, found ") + root.type_name());
        return doc;
    }
    // The order of the tests matters: the integer test is also true for unsigned numbers, and
    // is_number for all of them. The parser stores 12 as unsigned and -12 as signed, so they take
    // different branches yet both end up as long long.
    for (const auto& [key, value] : root.items()) {
        if (value.is_boolean()) {
            doc.values.emplace_back(key, ConfigValue(value.get<bool>()));
        } else if (value.is_number_integer() && !value.is_number_unsigned()) {
            doc.values.emplace_back(key, ConfigValue(value.get<long long>()));
        } else if (value.is_number_unsigned()) {
            const auto u = value.get<unsigned long long>();
            // 9223372036854775807 still fits and stays whole; one more becomes a double, giving up
            // exactness instead of wrapping negative.
            if (u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
                doc.values.emplace_back(key, ConfigValue(static_cast<long long>(u)));
            } else {
                doc.values.emplace_back(key, ConfigValue(static_cast<double>(u)));
            }
        } else if (value.is_number()) {
            doc.values.emplace_back(key, ConfigValue(value.get<double>()));
        } else if (value.is_string()) {
            doc.values.emplace_back(key, ConfigValue(value.get<std::string>()));
        } else {
            // Members already read are dropped, so a failed document never yields a partial list.
            // Null, arrays and nested objects end up here.
            doc.values.clear();
            doc.error =
                Malformed(source, PointerToken(key),
                          std::string("a value must be a number, boolean or string, found ") +
                              value.type_name());
            return doc;
        }
    }
    return doc;
}

ConfigValue ParseScriptValue(const std::string& word) {
    if (word == "true") return ConfigValue(true);
    if (word == "false") return ConfigValue(false);
    // Quotes force text: "12" in quotes stays a string, while a bare 12 becomes a number. The size
    // test keeps a lone quote character from counting as both ends.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
        return ConfigValue(word.substr(1, word.size() - 2));
    }
    auto parsed = ParseJson(word, "value");
    if (parsed && parsed.value.is_number()) {
        // The word is known to be a valid JSON number by now, so it can be placed in a small
        // document as it stands.
        auto doc = ParseConfigDocument("{\"v\":" + word + "}", "value");
        if (doc.ok() && doc.values.size() == 1) return doc.values[0].second;
    }
    // Whatever is not a JSON number stays text, including 01, null and [1].
    return ConfigValue(word);
}

}  // namespace tug
