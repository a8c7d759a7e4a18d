/*
 * Turns script words into checked numbers and builds the matching error messages. The readers for
 * seconds and probabilities add a range check to one shared number parser, while counts are parsed
 * directly as integers. Outputs are written only on success, so a caller's value survives a bad
 * word.
 */
#include "sdk/dispatcher/script_args.h"

#include <charconv>
#include <cmath>

namespace tug::ScriptArgs {

bool ParseNumber(const std::string& word, double& out) {
    double value = 0.0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // Requiring the parse to reach the end rejects "1.5s". The finite check is needed because
    // from_chars accepts "inf" and "nan".
    if (ec != std::errc() || ptr != end || word.empty() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool ReadSeconds(const std::string& word, double& out, std::string& error) {
    double value = 0.0;
    if (!ParseNumber(word, value) || value < 0.0) {
        error = "expected seconds (a number, 0 or more), got '" + word + "'";
        return false;
    }
    out = value;
    return true;
}

bool ReadProbability(const std::string& word, double& out, std::string& error) {
    double value = 0.0;
    if (!ParseNumber(word, value) || value < 0.0 || value > 1.0) {
        error = "expected a probability from 0 to 1, got '" + word + "'";
        return false;
    }
    out = value;
    return true;
}

bool ReadCount(const std::string& word, int& out, std::string& error) {
    int value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // Parsing as int stops at the point in "3.0", so that is refused, as is a value too large for
    // int.
    if (ec != std::errc() || ptr != end || word.empty() || value < 0) {
        error = "expected a whole number, 0 or more, got '" + word + "'";
        return false;
    }
    out = value;
    return true;
}

bool ExpectWords(const std::vector<std::string>& words, std::size_t min, std::size_t max,
                 const std::string& usage, std::string& error) {
    // Both bounds are inclusive and the command counts as a word: 2 and 2 mean exactly one
    // argument.
    if (words.size() >= min && words.size() <= max) return true;
    error = "usage: " + usage;
    return false;
}

std::string Join(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += words[i];
    }
    return text;
}

}  // namespace tug::ScriptArgs
