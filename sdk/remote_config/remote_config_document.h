#pragma once
// Reading the remote-configuration server's document: a flat JSON object whose members are
// numbers, booleans or strings.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/remote_config/remote_config.h"

namespace tug {

struct ConfigDocument {
    /// Members in document order, typed (whole numbers within the long range as longs, other
    /// numbers as doubles).
    std::vector<std::pair<std::string, ConfigValue>> values;
    /// Empty when the document is fine; otherwise "malformed document at SOURCE, JSON pointer
    /// \"/key\": problem".
    std::string error;
    bool ok() const { return error.empty(); }
};

ConfigDocument ParseConfigDocument(const std::string& text, const std::string& source);

/// `value` as a scalar a script line writes: true, false, a number, or else text (quotes, if
/// any, are taken off).
ConfigValue ParseScriptValue(const std::string& word);

}  // namespace tug
