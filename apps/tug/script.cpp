#include "apps/tug/script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace tug {
namespace {

/// The keys a script may press, by the names a keyboard's keys have (any case).
bool IsKeyName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::set<std::string> named = {"escape", "return", "space", "tab",  "backspace",
                                                "up",     "down",   "left",  "right"};
    if (named.count(name) != 0) return true;
    if (name.size() == 1) return std::isalnum(static_cast<unsigned char>(name[0])) != 0;
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int n = 0;
        const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        return ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 12;
    }
    return false;
}

// Thrown by the helpers below, which do not know the line number; ParseScript catches it and adds
// the source and line.
struct LineError {
    std::string message;
};

// Splits a line into words; double quotes group words and '#' outside quotes starts a comment.
std::vector<std::string> Tokenize(const std::string& line) {
    std::vector<std::string> words;
    std::string current;
    bool inQuotes = false, inWord = false;
    for (char c : line) {
        if (inQuotes) {
            if (c == '"') {
                inQuotes = false;
            } else {
                current += c;
            }
            // Blanks and '#' inside quotes are plain text, so a path such as "Canvas/Play #2"
            // stays one word.
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            inQuotes = true;
            // Set on the quote itself, so that "" gives an empty word instead of vanishing.
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // A carriage return counts as a blank, so files with CRLF line ends parse alike;
            // inWord keeps a run of blanks from adding empty words.
            if (inWord) words.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inQuotes) throw LineError{"unclosed quote"};
    // The last word has no blank after it to push it, so it is added here.
    if (inWord) words.push_back(current);
    return words;
}

// The whole text must be one finite number: "2.5s", "inf" and an empty string all fail.
// std::from_chars also refuses a leading '+', which is why ParseScript strips it from an offset
// first.
double ParseNumber(const std::string& text, const char* what) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v))
        throw LineError{std::string("expected ") + what + ", got '" + text + "'"};
    return v;
}

// "+DX,DY" at the end of an object target: an offset in the level's units. False when `text`
// is not two numbers (the '+' then belongs to the path).
bool ParseOffset(const std::string& text, ScriptOffset& out) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    double v[2] = {0, 0};
    const std::string parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        const std::string& part = parts[i];
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), v[i]);
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() ||
            !std::isfinite(v[i]))
            return false;
    }
    out = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    return true;
}

ScriptTarget ParseTarget(const std::string& word) {
    if (!word.empty() && word[0] == '@') {
        if (word.size() == 1) throw LineError{"expected an object path after '@'"};
        ScriptTarget target{word.substr(1), std::nullopt};
        const auto plus = word.rfind('+');
        ScriptOffset offset;
        if (plus != std::string::npos && plus > 0 && ParseOffset(word.substr(plus + 1), offset)) {
            target.where = word.substr(1, plus - 1);
            target.offset = offset;
        } else if (word[1] == '+') {
            throw LineError{"expected a level point @+X,Y, got '" + word + "'"};
        }
        return target;
    }
    auto comma = word.find(',');
    if (comma == std::string::npos)
        throw LineError{"expected a screen point X,Y or an object path @Path, got '" + word + "'"};
    ScriptPoint p{static_cast<float>(ParseNumber(word.substr(0, comma), "a pixel x")),
                  static_cast<float>(ParseNumber(word.substr(comma + 1), "a pixel y"))};
    return {p, std::nullopt};
}

// The count includes the time and the command word, so 3 means one argument.
void ExpectCount(const std::vector<std::string>& w, std::size_t n, const char* usage) {
    if (w.size() != n) throw LineError{std::string("usage: ") + usage};
}

// The optional "within SECONDS" of a waiting step, starting at word `at`.
double ParseWithin(const std::vector<std::string>& w, std::size_t at, const char* usage) {
    // Callers have already limited the line to `at` or `at + 2` words, so when "within" is present
    // the word after it exists.
    if (w.size() == at) return kDefaultWaitSeconds;
    if (w[at] != "within") throw LineError{usage};
    const double seconds = ParseNumber(w[at + 1], "a number of seconds");
    if (seconds <= 0) throw LineError{"a wait needs a positive number of seconds"};
    return seconds;
}

ScriptStep ParseCommand(const std::vector<std::string>& w) {
    static const std::map<std::string, ScriptCommand> names = {
        {"tap", ScriptCommand::Tap},
        {"press", ScriptCommand::Press},
        {"move", ScriptCommand::Move},
        {"release", ScriptCommand::Release},
        {"drag", ScriptCommand::Drag},
        {"click", ScriptCommand::Click},
        {"touch", ScriptCommand::Touch},
        {"key", ScriptCommand::Key},
        {"network", ScriptCommand::Network},
        {"background", ScriptCommand::Background},
        {"foreground", ScriptCommand::Foreground},
        {"screenshot", ScriptCommand::Screenshot},
        {"quit", ScriptCommand::Quit},
        {"sdk", ScriptCommand::Sdk},
        {"await", ScriptCommand::Await},
        {"solve", ScriptCommand::Solve},
    };
    auto it = names.find(w[1]);
    if (it == names.end()) throw LineError{"unknown command '" + w[1] + "'"};
    ScriptStep step;
    step.command = it->second;
    switch (step.command) {
        case ScriptCommand::Tap:
        case ScriptCommand::Press:
        case ScriptCommand::Move:
            ExpectCount(w, 3, "TIME tap|press|move X,Y|@PATH");
            step.target = ParseTarget(w[2]);
            break;
        case ScriptCommand::Drag:
            ExpectCount(w, 7, "TIME drag FROM to TO over SECONDS");
            if (w[3] != "to" || w[5] != "over")
                throw LineError{"usage: TIME drag FROM to TO over SECONDS"};
            step.target = ParseTarget(w[2]);
            step.to = ParseTarget(w[4]);
            step.duration = ParseNumber(w[6], "a duration in seconds");
            if (step.duration < 0) throw LineError{"a drag cannot take negative time"};
            break;
        case ScriptCommand::Click:
            ExpectCount(w, 3, "TIME click PATH");
            step.text = w[2][0] == '@' ? w[2].substr(1) : w[2];
            break;
        case ScriptCommand::Touch:
            ExpectCount(w, 3, "TIME touch PATH");
            step.text = w[2][0] == '@' ? w[2].substr(1) : w[2];
            break;
        case ScriptCommand::Key:
            ExpectCount(w, 3, "TIME key NAME");
            if (!IsKeyName(w[2]))
                throw LineError{"unknown key '" + w[2] +
                                "' (keys: escape, return, space, tab, backspace, the arrows up, "
                                "down, left, right, f1 to f12, a letter or a digit)"};
            step.text = w[2];
            break;
        case ScriptCommand::Network:
            ExpectCount(w, 3, "TIME network on|off");
            if (w[2] != "on" && w[2] != "off") throw LineError{"usage: TIME network on|off"};
            step.on = w[2] == "on";
            break;
        case ScriptCommand::Screenshot:
            if (w.size() > 3) throw LineError{"usage: TIME screenshot [FILE]"};
            if (w.size() == 3) step.text = w[2];
            break;
        case ScriptCommand::Release:
        case ScriptCommand::Background:
        case ScriptCommand::Foreground:
        case ScriptCommand::Quit:
            ExpectCount(w, 2, ("TIME " + w[1]).c_str());
            break;
        case ScriptCommand::Sdk:
            if (w.size() < 4) throw LineError{"usage: TIME sdk SERVICE COMMAND [ARGS...]"};
            step.words.assign(w.begin() + 2, w.end());
            break;
        case ScriptCommand::Await:
            if (w.size() != 3 && w.size() != 5)
                throw LineError{"usage: TIME await PATH [within SECONDS]"};
            step.text = w[2][0] == '@' ? w[2].substr(1) : w[2];
            step.duration = ParseWithin(w, 3, "usage: TIME await PATH [within SECONDS]");
            break;
        case ScriptCommand::Solve:
            if (w.size() != 2 && w.size() != 4)
                throw LineError{"usage: TIME solve [within SECONDS]"};
            step.duration = ParseWithin(w, 2, "usage: TIME solve [within SECONDS]");
            break;
    }
    return step;
}

}  // namespace

// Step times never decrease, and the player depends on that because it looks no further than the
// next step. After a step at 2, "+0.5" means 2.5, and a following "2.4" is an error; equal times
// are allowed and run in file order.
ScriptParseResult ParseScript(const std::string& text, const std::string& sourceName) {
    ScriptParseResult result;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    double previous = 0.0;
    while (std::getline(in, line)) {
        ++lineNo;
        try {
            std::vector<std::string> w = Tokenize(line);
            // Blank and comment-only lines give no words; they are skipped but still counted in
            // lineNo.
            if (w.empty()) continue;
            if (w.size() < 2) throw LineError{"expected a time and a command"};
            double time = 0;
            if (w[0][0] == '+') {
                const double offset = ParseNumber(w[0].substr(1), "a time such as 2.5 or +0.5");
                // Catches a sign after the plus, as in "+-1".
                if (offset < 0) throw LineError{"times never go backwards: '" + w[0] + "'"};
                time = previous + offset;
            } else {
                time = ParseNumber(w[0], "a time such as 2.5 or +0.5");
                if (time < previous) {
                    std::ostringstream msg;
                    msg << "time " << time << " is before the previous step at " << previous;
                    throw LineError{msg.str()};
                }
            }
            if (time < 0) throw LineError{"a time cannot be negative"};
            ScriptStep step = ParseCommand(w);
            step.line = lineNo;
            step.time = time;
            // Holds the absolute time, so offsets add up from step to step.
            previous = time;
            result.steps.push_back(std::move(step));
        } catch (const LineError& e) {
            // Steps parsed before the bad line are dropped, so a failed result carries nothing but
            // its error.
            result.steps.clear();
            result.error = sourceName + ":" + std::to_string(lineNo) + ": " + e.message;
            return result;
        }
    }
    return result;
}

ScriptParseResult LoadScript(const std::string& path) {
    // A folder would read as an empty script and a FIFO would block the start: only a regular
    // file (or a link to one) is a script.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        ScriptParseResult r;
        r.error = path + ": not a script file (" +
                  (std::filesystem::is_directory(status) ? "a folder" : "not a regular file") + ")";
        return r;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ScriptParseResult r;
        r.error = path + ": cannot open the script file";
        return r;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseScript(text.str(), path);
}

}  // namespace tug
