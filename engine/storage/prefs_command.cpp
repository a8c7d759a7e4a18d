/*
 * Turns a word list into one operation on a preference store and reports the outcome as text plus
 * an exit code. One RunPrefsCommand overload checks the command word, prepares the data folder and
 * opens the store; the other does the work on a store it is given. Results go to `out`, while
 * complaints go to `err` through helpers that also return the matching exit code. Changes pass
 * through Written, which needs the store's setter or DeleteKey to have run first.
 */
#include "engine/storage/prefs_command.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/storage/data_folder.h"
#include "engine/storage/preference_store.h"

namespace tug {

namespace {

constexpr const char* kUsage =
    "usage: tug prefs list | get KEY | set [--int|--float|--string] KEY VALUE | delete KEY";

int Usage(std::ostream& err) {
    err << kUsage << '\n';
    return kPrefsUsage;
}

// Backslash is escaped too, so the output stays unambiguous: a real newline becomes `\n`, while a
// backslash followed by the letter n becomes `\\n`. Only `list` uses this; `get` prints a string
// as it is stored.
std::string Escaped(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

/// True when the whole text is an integer of any size ("-12", "99999999999").
bool IsIntegerText(const std::string& text) {
    // Skips one leading minus. An empty text and a lone "-" both leave no digits and are refused
    // by the next line.
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// The whole text as an int. from_chars stops at the first character it can't use, so the `end`
// test is what refuses "12abc"; a number outside the int range is refused through `ec`.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// The whole text as a finite float; nullopt otherwise (also for "nan", "inf" and overflow).
std::optional<float> ParseFloat(const std::string& text) {
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

int Missing(const std::string& key, std::ostream& err) {
    err << "no preference " << key << '\n';
    return kPrefsMissingKey;
}

// How long the command waits for a game or another command that holds the store's lock.
constexpr int kCommandWaitMs = 5000;

int Refused(const PreferenceStore& store, const std::string& what, std::ostream& err) {
    err << "cannot " << what << " in " << store.path();
    // The reason is added only when a write failed; after a failed open or a refused value it may
    // be empty, and the line then ends at the path.
    if (!store.writeError().empty()) err << ": " << store.writeError();
    err << '\n';
    return kPrefsStoreError;
}

/// The change is on disk before the command says it is done; one the store could not take is
/// reported and dropped, not left for the store to try again on closing.
int Written(PreferenceStore& store, bool accepted, const std::string& what, std::ostream& err) {
    // A change that was not accepted skips Save, so saving other changes successfully cannot turn
    // a refusal into success.
    if (accepted && store.Save()) return kPrefsOk;
    const int code = Refused(store, what, err);
    store.ForgetWaitingWrites();
    return code;
}

// Sorts the words into options and operands, settles the type, then parses and stores. Bad words
// or values give the usage code before the store is touched.
int Set(const std::vector<std::string>& words, PreferenceStore& store, std::ostream& err) {
    std::optional<PreferenceStore::ValueType> type;
    std::vector<std::string> operands;
    bool optionsEnd = false;
    for (const std::string& word : words) {
        // Type options may stand anywhere before a bare "--", even after the key. A value such as
        // "-5" has a single dash and stays an operand.
        if (!optionsEnd && word.size() > 2 && word.rfind("--", 0) == 0) {
            std::optional<PreferenceStore::ValueType> chosen;
            if (word == "--int") chosen = PreferenceStore::ValueType::Int;
            if (word == "--float") chosen = PreferenceStore::ValueType::Float;
            if (word == "--string") chosen = PreferenceStore::ValueType::String;
            // An unknown option, or a second type option even if it repeats the first, is a usage
            // error.
            if (!chosen || type) return Usage(err);
            type = chosen;
        } else if (!optionsEnd && word == "--") {
            // Later words are operands whatever they look like: `set -- --volume 5` stores 5 under
            // the key "--volume".
            optionsEnd = true;
        } else {
            operands.push_back(word);
        }
    }
    if (operands.size() != 2) return Usage(err);
    const std::string& key = operands[0];
    const std::string& text = operands[1];

    if (!type) {
        // Tests the form, not the range: "99999999999" is taken as an int and then refused below,
        // instead of quietly becoming a rounded float. "1e3" becomes a float, and "+5" a string,
        // since from_chars takes no plus sign.
        if (IsIntegerText(text)) {
            type = PreferenceStore::ValueType::Int;
        } else if (ParseFloat(text)) {
            type = PreferenceStore::ValueType::Float;
        } else {
            type = PreferenceStore::ValueType::String;
        }
    }
    bool stored = false;
    switch (*type) {
        case PreferenceStore::ValueType::Int: {
            const std::optional<int> value = ParseInt(text);
            if (!value) {
                err << "not an int: " << text << " (ints are " << std::numeric_limits<int>::min()
                    << " to " << std::numeric_limits<int>::max() << "; use --float or --string)\n";
                return kPrefsUsage;
            }
            stored = store.SetInt(key, *value);
            break;
        }
        case PreferenceStore::ValueType::Float: {
            const std::optional<float> value = ParseFloat(text);
            if (!value) {
                err << "not a finite float: " << text << '\n';
                return kPrefsUsage;
            }
            stored = store.SetFloat(key, *value);
            break;
        }
        case PreferenceStore::ValueType::String:
            stored = store.SetString(key, text);
            break;
    }
    // A closed store has made the setter return false, so it ends here with the store error code.
    return Written(store, stored, "store " + key, err);
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, PreferenceStore& store, std::ostream& out,
                    std::ostream& err) {
    std::vector<std::string> words = args;
    if (!words.empty() && words.front() == "prefs") words.erase(words.begin());
    if (words.empty()) return Usage(err);
    // A copy, because the erase on the next line would invalidate a reference to the first word.
    const std::string command = words.front();
    words.erase(words.begin());

    if (command == "list") {
        if (!words.empty()) return Usage(err);
        // A closed store reads as empty, so without this test the command would print nothing and
        // report success.
        if (!store.IsOpen()) return Refused(store, "list the preferences", err);
        for (const PreferenceStore::Entry& entry : store.Keys()) {
            out << Escaped(entry.key) << '\t' << PreferenceStore::TypeName(entry.type) << '\t'
                << Escaped(entry.value) << '\n';
        }
        return kPrefsOk;
    }
    if (command == "get") {
        if (words.size() != 1) return Usage(err);
        if (!store.IsOpen()) return Refused(store, "read " + words[0], err);
        PreferenceStore::ValueType type = PreferenceStore::ValueType::Int;
        // The type is asked first: it tells an absent key from a stored default such as 0, and
        // picks the getter that matches, as the others would return their defaults.
        if (!store.GetType(words[0], type)) return Missing(words[0], err);
        switch (type) {
            case PreferenceStore::ValueType::Int:
                out << store.GetInt(words[0]) << '\n';
                break;
            case PreferenceStore::ValueType::Float:
                // FloatText keeps the digits needed to read the same float back, which the
                // stream's default six digits may not.
                out << PreferenceStore::FloatText(store.GetFloat(words[0])) << '\n';
                break;
            case PreferenceStore::ValueType::String:
                out << store.GetString(words[0]) << '\n';
                break;
        }
        return kPrefsOk;
    }
    if (command == "set") return Set(words, store, err);
    if (command == "delete") {
        if (words.size() != 1) return Usage(err);
        if (!store.IsOpen()) return Refused(store, "delete " + words[0], err);
        // DeleteKey accepts absent keys, so the missing-key exit code has to be decided
        // beforehand.
        if (!store.HasKey(words[0])) return Missing(words[0], err);
        return Written(store, store.DeleteKey(words[0]), "delete " + words[0], err);
    }
    return Usage(err);
}

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A command word that cannot be right needs no data folder.
    const std::size_t first = !args.empty() && args.front() == "prefs" ? 1 : 0;
    // Covers both no words at all and a lone "prefs", so the index below is valid.
    if (args.size() <= first) return Usage(err);
    const std::string& command = args[first];
    if (command != "list" && command != "get" && command != "set" && command != "delete") {
        return Usage(err);
    }
    const DataFolderResult folder = DataFolder::Ensure();
    if (!folder) {
        err << folder.error << '\n';
        return kPrefsStoreError;
    }
    PreferenceStore store(DataFolder::Join(folder.path, PreferenceStore::kFileName));
    // Replaces the few milliseconds meant for a running game's frame; it applies to reads and
    // writes after the store has been opened.
    store.SetBusyTimeout(kCommandWaitMs);
    return RunPrefsCommand(args, store, out, err);
}

}  // namespace tug
