/*
 * Turns the argument list into a CommandLine or a one-line error, without printing or exiting. A
 * known subcommand word in first place sends the rest down a short path that picks out the data
 * folder and hands everything else on untouched. Otherwise each argument is matched against the
 * plain flags and then against a table of setters, which check their value and store it in
 * RunOptions. Rules that involve several options are checked once all arguments are read.
 */
#include "apps/tug/command_line.h"

#include <charconv>
#include <functional>
#include <map>

namespace tug {
namespace {

// Succeeds only when the whole text is a number: from_chars stops at the first character it can't
// use, so "5s" leaves ptr before end and fails. It also ignores the locale and skips no leading
// spaces.
bool ParseDouble(const std::string& text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end;
}

// Same whole-text rule for digits only. A minus or plus sign is refused, and so is a number too
// large for unsigned, instead of wrapping round.
bool ParseUnsigned(const std::string& text, unsigned& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Splits at the first 'x', so "540x960" gives 540 and 960, while "540x960x2" fails because "960x2"
// is not a number. `out` is written only on success.
bool ParseScreen(const std::string& text, ScreenSize& out) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    unsigned w = 0, h = 0;
    if (!ParseUnsigned(text.substr(0, x), w) || !ParseUnsigned(text.substr(x + 1), h)) return false;
    // The range is checked while the values are still unsigned, so the casts below can't overflow
    // an int.
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
    out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

// Options that take a value, with the function that stores it; returns an error or "".
using ValueSetter = std::function<std::string(RunOptions&, const std::string&)>;

// The table is built on the first call and shared afterwards. Its keys are the full option names
// including the dashes, because the parser looks them up after cutting off an inline "=value". A
// setter writes to RunOptions only once its value has passed.
const std::map<std::string, ValueSetter>& ValueOptions() {
    static const std::map<std::string, ValueSetter> options = {
        {"--seconds",
         [](RunOptions& o, const std::string& v) -> std::string {
             double s = 0;
             // Written as !(s >= 0.0) because every comparison with NaN is false: from_chars
             // accepts "nan", and a plain s < 0.0 would let it through. The upper limit also
             // refuses "inf".
             if (!ParseDouble(v, s) || !(s >= 0.0) || s > 1e7)
                 return "--seconds expects a number of seconds, got '" + v + "'";
             o.seconds = s;
             return "";
         }},
        {"--data-dir",
         [](RunOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "--data-dir expects a folder";
             o.dataDir = v;
             return "";
         }},
        {"--screen",
         [](RunOptions& o, const std::string& v) -> std::string {
             ScreenSize s;
             if (!ParseScreen(v, s))
                 return "--screen expects WIDTHxHEIGHT in pixels (64 to 16384), got '" + v + "'";
             o.screen = s;
             return "";
         }},
        {"--seed",
         [](RunOptions& o, const std::string& v) -> std::string {
             unsigned s = 0;
             if (!ParseUnsigned(v, s)) return "--seed expects a whole number, got '" + v + "'";
             o.seed = s;
             return "";
         }},
        {"--script",
         [](RunOptions& o, const std::string& v) -> std::string {
             o.scriptFile = v;
             return "";
         }},
        {"--trace",
         [](RunOptions& o, const std::string& v) -> std::string {
             o.traceFile = v;
             return "";
         }},
        {"--screenshot",
         [](RunOptions& o, const std::string& v) -> std::string {
             o.screenshotFile = v;
             return "";
         }},
        {"--log-file",
         [](RunOptions& o, const std::string& v) -> std::string {
             o.logFile = v;
             return "";
         }},
        {"--remote-config",
         [](RunOptions& o, const std::string& v) -> std::string {
             o.remoteConfig = v;
             return "";
         }},
        {"--sandbox",
         [](RunOptions& o, const std::string& v) -> std::string {
             o.sandbox = v;
             return "";
         }},
        {"--level",
         [](RunOptions& o, const std::string& v) -> std::string {
             unsigned n = 0;
             // Zero is refused here, as level numbers start at 1, and the upper bound keeps the
             // cast to int in range.
             if (!ParseUnsigned(v, n) || n < 1 || n > 100000)
                 return "--level expects a level number from 1, got '" + v + "'";
             o.startLevel = static_cast<int>(n);
             return "";
         }},
        {"--bonus",
         [](RunOptions& o, const std::string& v) -> std::string {
             unsigned n = 0;
             if (!ParseUnsigned(v, n) || n < 1 || n > 100000)
                 return "--bonus expects a bonus level number from 1, got '" + v + "'";
             o.startBonus = static_cast<int>(n);
             return "";
         }},
        {"--content",
         [](RunOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "--content expects a folder";
             o.contentDir = v;
             return "";
         }},
    };
    return options;
}

}  // namespace

// With no arguments the result is a plain game run with default options. The index `i` stays 0
// unless a subcommand matches, and that branch returns by itself, so the option loop below sees
// the full list.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    std::size_t i = 0;
    if (!args.empty()) {
        static const std::map<std::string, CommandLine::Kind> subcommands = {
            {"prefs", CommandLine::Kind::Prefs},
            {"validate", CommandLine::Kind::Validate},
            {"notifications", CommandLine::Kind::Notifications},
            {"try-level", CommandLine::Kind::TryLevel},
        };
        // The word counts only in first place: after an option, "prefs" is an unknown option like
        // any other.
        auto sub = subcommands.find(args[0]);
        if (sub != subcommands.end()) {
            cl.kind = sub->second;
            // Subcommands accept --data-dir anywhere; the rest is theirs.
            for (i = 1; i < args.size(); ++i) {
                // For "prefs get KEY --data-dir DIR" the folder goes to run.dataDir and
                // subcommandArgs becomes "get", "KEY". Other options are not judged here, so a
                // subcommand has to report those it does not know.
                if (args[i] == "--data-dir") {
                    if (i + 1 >= args.size()) return {std::nullopt, "--data-dir expects a folder"};
                    cl.run.dataDir = args[++i];
                } else if (args[i].rfind("--data-dir=", 0) == 0) {
                    // 11 is the length of "--data-dir=", so what remains is the folder alone.
                    cl.run.dataDir = args[i].substr(11);
                } else {
                    cl.subcommandArgs.push_back(args[i]);
                }
            }
            return {cl, ""};
        }
    }
    for (; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasInlineValue = false;
        // "--seed=7" becomes the option "--seed" with the value "7". The cut is at the first '=',
        // so a value may contain more of them: "--trace=a=b" names the file "a=b".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        // Help and version end the parsing at once. Arguments after them are never looked at, but
        // an error before them has already been returned.
        if (arg == "--help" || arg == "-h") {
            cl.kind = CommandLine::Kind::Help;
            return {cl, ""};
        }
        if (arg == "--version") {
            cl.kind = CommandLine::Kind::Version;
            return {cl, ""};
        }
        if (arg == "--headless") {
            cl.run.headless = true;
            continue;
        }
        if (arg == "--opened-from-notification") {
            cl.run.openedFromNotification = true;
            continue;
        }
        if (arg == "--watch") {
            cl.run.watch = true;
            continue;
        }
        auto it = ValueOptions().find(arg);
        if (it == ValueOptions().end()) {
            // Quotes args[i] rather than arg, so the user sees what was typed, with any inline
            // value.
            return {std::nullopt, "unknown option '" + args[i] + "' (see tug --help)"};
        }
        if (!hasInlineValue) {
            if (i + 1 >= args.size()) return {std::nullopt, arg + " expects a value"};
            // The next argument is taken as the value even if it begins with dashes, and advancing
            // `i` keeps the loop from reading it again as an option.
            value = args[++i];
        }
        // An option given twice keeps its last value, since the setter overwrites the field.
        std::string error = it->second(cl.run, value);
        if (!error.empty()) return {std::nullopt, error};
    }
    // These checks come after the loop so that the order of the options doesn't matter: "--watch
    // --level 3" is as good as "--level 3 --watch".
    if (cl.run.startLevel && cl.run.startBonus)
        return {std::nullopt, "--level and --bonus cannot be used together"};
    if ((cl.run.startLevel || cl.run.startBonus) && cl.run.sandbox)
        return {std::nullopt, "--level and --bonus cannot be used with --sandbox"};
    if (cl.run.watch && !cl.run.startLevel && !cl.run.startBonus)
        return {std::nullopt, "--watch needs --level N or --bonus N (the level to reload)"};
    return {cl, ""};
}

// Nothing ties this text to the parser, so a new or changed option has to be edited here by hand,
// as do the default screen size from ScreenSize and the subcommand forms. The raw string is
// returned exactly as laid out, including its spacing and final line break.
std::string UsageText() {
    return R"(usage: tug [options]
       tug prefs list|get KEY|set KEY VALUE|delete KEY [--data-dir DIR]
       tug validate [DIR] [--reference]
       tug try-level N [--window] [--screen WxH] [--screenshots DIR] [--solution FILE]
       tug notifications [--data-dir DIR]

Plays Tug in a window; the mouse is your finger.

options:
  --headless            run without a window on a fixed 60 Hz clock
  --seconds S           quit after S seconds of game time
  --screen WxH          screen size in pixels (default 540x960)
  --data-dir DIR        keep saved state in DIR instead of $XDG_DATA_HOME/tug
  --seed N              seed for every random choice, for repeatable runs
  --script FILE         replay timed input from FILE (see docs/script-format.md)
  --trace FILE          write what happens as JSON lines to FILE (see docs/trace-format.md)
  --screenshot FILE     where a script's screenshot step saves its PNG
  --log-file FILE       also write the log to FILE
  --remote-config SRC   remote configuration document: a file path or an http(s) URL
  --sandbox NAME        open a sandbox scene for one piece of the engine
  --level N             start in level N's start screen (no loading or home screen;
                        the saved progress is left as it is)
  --bonus N             start in bonus level N the same way
  --watch               with --level or --bonus: reload the level when its JSON or its
                        icon is saved (a file with problems shows them and is not loaded)
  --content DIR         read scenes, templates and levels from DIR
  --help                show this text
  --version             show the version

keys in the window: F11 fullscreen, F3 frame-rate overlay, Esc pause.
)";
}

}  // namespace tug
