/*
 * Holds the switches as a short list of pairs that is searched from the front, and turns that list
 * into JSON text and back. Set keeps one entry for each switch, so writing never repeats a name.
 * Reading builds a fresh dictionary through Set and hands it over only when the whole text has
 * passed; otherwise the result holds just an error.
 */
#include "game/setting.h"

#include <nlohmann/json.hpp>

namespace tug {

const char* SettingName(SETTING setting) {
    switch (setting) {
        case SETTING::SOUND:
            return "SOUND";
        case SETTING::MUSIC:
            return "MUSIC";
        case SETTING::VIBRATE:
            return "VIBRATE";
    }
    // Reached only by a value cast from outside the three enumerators, which then shares the name
    // of SOUND.
    return "SOUND";
}

SettingDictionary SettingDictionary::Defaults() {
    SettingDictionary d;
    d.Set(SETTING::SOUND, true);
    d.Set(SETTING::MUSIC, true);
    d.Set(SETTING::VIBRATE, true);
    return d;
}

// Tells a stored switch from one that operator[] reports as on merely because it is missing.
bool SettingDictionary::Contains(SETTING key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return true;
    return false;
}

bool SettingDictionary::operator[](SETTING key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return v;
    return true;
}

void SettingDictionary::Set(SETTING key, bool value) {
    for (auto& [k, v] : entries_) {
        if (k == key) {
            v = value;
            return;
        }
    }
    entries_.emplace_back(key, value);
}

std::string SerializeSettings(const SettingDictionary& settings) {
    std::string text = "{";
    for (const auto& [k, v] : settings.entries()) {
        // The opening brace is already there, so a size above 1 means an entry came before; an
        // empty dictionary gives {}.
        if (text.size() > 1) text += ',';
        text += '"';
        text += SettingName(k);
        text += "\":";
        text += v ? "true" : "false";
    }
    return text + "}";
}

SettingsParseResult ParseSettings(std::string_view text) {
    SettingsParseResult result;
    nlohmann::ordered_json doc;
    try {
        int depth = 0;
        for (char c : text) {
            // Checked ahead of the parse: 64 open brackets pass, and the 65th ends the call before
            // the parser runs.
            if ((c == '[' || c == '{') && ++depth > 64) {
                result.error = "nesting is deeper than 64 levels";
                return result;
            }
            if (c == ']' || c == '}') --depth;
        }
        doc = nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        result.error = std::string("not valid JSON (") + e.what() + ")";
        return result;
    }
    if (!doc.is_object()) {
        result.error = "the document is not a JSON object";
        return result;
    }
    SettingDictionary settings;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        for (SETTING s : {SETTING::SOUND, SETTING::MUSIC, SETTING::VIBRATE}) {
            if (it.key() != SettingName(s)) continue;
            // Only the three known names get this far, so {"SOUND":1} is refused while {"OTHER":1}
            // passes.
            if (!it.value().is_boolean()) {
                result.error = "member \"" + it.key() + "\" is not true or false";
                return result;
            }
            settings.Set(s, it.value().get<bool>());
        }
    }
    result.settings = settings;
    return result;
}

}  // namespace tug
