/*
 * Plays one recorded solution through a complete GameApp run and reports whether the level was
 * won. The request is parsed, the solution script is rewritten to start inside the level, and the
 * game runs on it in a temporary folder that also receives its trace. The verdict comes from that
 * trace, not from the exit code; the game's captured error output just supplies the reason when no
 * win is found. The rewritten script keeps the solution's line numbers, which both the trace
 * lookup and the error messages rely on.
 */
#include "apps/tug/try_level.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "apps/tug/command_line.h"
#include "apps/tug/game_app.h"
#include "apps/tug/script.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace tug {
namespace {

namespace fs = std::filesystem;

/// The button of the completion screen: shown once a level has been won.
constexpr const char* kCompletionButton = "[Root]/Interface/ButtonComplete";
/// How long after a solution's last step a win may still come (water settles, a joint swings).
constexpr double kWinGrace = 15.0;

// A level of 0 means that no number has been read yet, and an empty optional means that its option
// was not given.
struct Request {
    int level = 0;
    bool window = false;
    std::optional<ScreenSize> screen;
    std::optional<std::string> screenshots;
    std::optional<std::string> solution;
    std::optional<std::string> content;
};

std::string Usage() {
    return "usage: tug try-level N [--window] [--screen WxH] [--screenshots DIR] "
           "[--solution FILE] [--content DIR]";
}

// Leaves `out` untouched when the parser rejects the text, so it may be used only after a true
// result.
bool ParseScreen(const std::string& text, ScreenSize& out) {
    // The game's own option rules, through its parser.
    ParseResult parsed = ParseCommandLine({"--screen", text});
    if (!parsed.commandLine || !parsed.commandLine->run.screen) return false;
    out = *parsed.commandLine->run.screen;
    return true;
}

/// Reads the words after `try-level`; "" or the problem.
std::string ParseRequest(const std::vector<std::string>& args, Request& r) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the word after the option and moves `i` onto it, so the loop does not read it
        // again as an option. An empty word counts as missing.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return !out.empty();
        };
        std::string v;
        if (a == "--window") {
            r.window = true;
        } else if (a == "--screen") {
            ScreenSize s;
            if (!value(v) || !ParseScreen(v, s))
                return "--screen expects WIDTHxHEIGHT in pixels (64 to 16384)";
            r.screen = s;
        } else if (a == "--screenshots") {
            if (!value(v)) return "--screenshots expects a folder";
            r.screenshots = v;
        } else if (a == "--solution") {
            if (!value(v)) return "--solution expects a script file";
            r.solution = v;
        } else if (a == "--content") {
            if (!value(v)) return "--content expects a folder";
            r.content = v;
        } else if (r.level == 0 && !a.empty() &&
                   a.find_first_not_of("0123456789") == std::string::npos && a.size() <= 6 &&
                   std::stoi(a) >= 1) {
            // The six-digit limit is tested before std::stoi, which keeps the number within int. A
            // second number does not get here because the level is already set, so it is reported
            // as unexpected, as is "0".
            r.level = std::stoi(a);
        } else {
            return "unexpected '" + a + "'";
        }
    }
    if (r.level == 0) return "which level? give its number";
    return "";
}

// Two decimals are used both for script times and for the report, so 7.4166 becomes "7.42".
std::string Number(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

/// The text of a script line after its time, or "" for a line that is only a time.
std::string AfterTime(const std::string& line) {
    // Skips the indent, the time word and the blanks behind it: "  2.5 tap X" gives "tap X".
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    std::size_t end = line.find_first_of(" \t", start);
    if (end == std::string::npos) return "";
    std::size_t rest = line.find_first_not_of(" \t", end);
    return rest == std::string::npos ? "" : line.substr(rest);
}

struct RunScript {
    std::string text;
    double tapLine = 0;  ///< line of the start tap
    double end = 0;      ///< script time of the last step's end (before the win wait)
    double within = 0;   ///< how long the win is waited for after `end`
};

/// The solution rewritten for a run that starts in the level: each step keeps its line (so an
/// error names the solution's own line), times count from its first step, whose press is
/// replaced by a wait for the start object; its quit by a wait for the completion screen.
std::optional<RunScript> Rewrite(const std::string& file, const std::vector<ScriptStep>& steps,
                                 const Request& r, std::string& error) {
    // The parsed steps hold line numbers but not the original wording, so the text is read again
    // to copy commands from it.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The size test has to come first, since steps[1] is read here and again below.
    if (steps.size() < 2 || steps[1].command != ScriptCommand::Tap || !steps[1].target.isPath()) {
        error = file +
                ": a solution's first step shows the level and its second taps the level's start "
                "object (docs/script-format.md)";
        return std::nullopt;
    }
    // One output line per solution line. Comments, blank lines and dropped steps stay as empty
    // lines, which keeps the numbering unchanged.
    std::vector<std::string> out(lines.size());
    const double t0 = steps[0].time;
    RunScript run;
    run.tapLine = steps[1].line;
    std::optional<double> quitAt;
    int shot = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ScriptStep& s = steps[i];
        const double t = s.time - t0;
        // Step lines count from 1, the vector from 0.
        std::string& line = out[static_cast<std::size_t>(s.line - 1)];
        // The script's clock stands still while an await lasts, so the solution's gap between this
        // step and the start tap survives however long the object takes to show.
        if (i == 0) {
            line = "0 await " + Quoted(steps[1].target.path()) + " within 10";
            continue;
        }
        // The quit's own line stays empty; its time is kept because it tells how long the
        // recording waited after the last move.
        if (s.command == ScriptCommand::Quit) {
            quitAt = t;
            continue;
        }
        // The maximum is needed because a drag can outlast steps that start after it: a drag at 3
        // lasting 2 and a tap at 4 give an end of 5.
        run.end = std::max(run.end, t + (s.command == ScriptCommand::Drag ? s.duration : 0.0));
        if (s.command == ScriptCommand::Screenshot) {
            ++shot;
            if (!r.screenshots) continue;  // no folder given: no pictures
            char name[64];
            std::snprintf(name, sizeof name, "level_%02d_%d.png", r.level, shot);
            // Just the file name of a recorded picture is kept, so it lands in the requested
            // folder. An unnamed second picture of level 5 becomes level_05_2.png.
            const std::string base = s.text.empty() ? name : fs::path(s.text).filename().string();
            line = Number(t) + " screenshot " + Quoted((fs::path(*r.screenshots) / base).string());
            continue;
        }
        // Only the time is replaced; the command and its arguments are copied as written.
        line = Number(t) + " " + AfterTime(lines[static_cast<std::size_t>(s.line - 1)]);
    }
    // With the last step ending at 6.0 and the quit at 8.5, the win is awaited for 2.5 + 15 = 17.5
    // s. Without a quit, or with one before that end, it is 15 s.
    run.within = (quitAt ? std::max(0.0, *quitAt - run.end) : 0.0) + kWinGrace;
    std::ostringstream text;
    for (const std::string& line : out) text << line << "\n";
    // These lines follow the last solution line and so shift none of the numbers above. If the
    // await runs out, the button's path in the error lets RunTryLevelCommand recognise that the
    // steps were done.
    text << Number(run.end) << " await " << Quoted(kCompletionButton) << " within "
         << Number(run.within) << "\n+0 quit\n";
    run.text = text.str();
    return run;
}

struct Outcome {
    std::optional<double> wonAt;
    std::optional<double> tapAt;
};

// Takes the first matching win and the first matching tap; a time stays empty when the trace has
// no such event.
Outcome ReadTrace(const std::string& file, int level, int tapLine) {
    Outcome o;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions lets a line that is not valid JSON, such as one cut short, be
        // skipped.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) continue;
        const std::string kind = j.value("kind", "");
        // A bonus level can carry the same number, so its win is not counted.
        if (kind == "level_won" && !o.wonAt && j.value("level", 0) == level &&
            !j.value("bonus", false))
            o.wonAt = j.value("t", 0.0);
        // `tapLine` is a line of the solution, and it matches the trace because Rewrite keeps the
        // numbering.
        if (kind == "script" && !o.tapAt && j.value("line", 0) == tapLine &&
            j.value("command", "") == "tap")
            o.tapAt = j.value("t", 0.0);
    }
    return o;
}

/// A fresh folder for one run, removed afterwards.
class RunFolder {
  public:
    RunFolder() {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and `pattern`
        // then holds the real name. On failure `path_` stays empty and ok() is false.
        std::string pattern = (fs::temp_directory_path() / "tug-try-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~RunFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    bool ok() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return (fs::path(path_) / name).string(); }

  private:
    std::string path_;
};

void Write(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is flushed before the
    // game opens the file.
    std::ofstream(path) << text;
}

/// One line of the game's error output, without the program's prefix.
std::string FirstError(const std::string& text) {
    // Without a newline, find gives npos and the whole text is taken.
    std::string line = text.substr(0, text.find('\n'));
    if (line.rfind("tug: ", 0) == 0) line = line.substr(5);
    return line;
}

}  // namespace

int RunTryLevelCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Request r;
    if (std::string problem = ParseRequest(args, r); !problem.empty()) {
        err << "tug: try-level: " << problem << "\n" << Usage() << "\n";
        return 2;
    }
    const fs::path content = r.content ? fs::path(*r.content) : World::ContentRoot();
    char name[64];
    // Level 5 looks for solutions/level_05.script under the content folder.
    std::snprintf(name, sizeof name, "level_%02d.script", r.level);
    const std::string solution = r.solution ? *r.solution : (content / "solutions" / name).string();
    ScriptParseResult parsed = LoadScript(solution);
    if (!parsed.ok()) {
        err << "tug: try-level: " << parsed.error << "\n";
        return 2;
    }
    if (r.screenshots) {
        std::error_code ec;
        if (!fs::is_directory(*r.screenshots, ec)) {
            err << "tug: try-level: --screenshots: " << *r.screenshots << " is not a folder\n";
            return 2;
        }
    }
    std::string error;
    std::optional<RunScript> script = Rewrite(solution, parsed.steps, r, error);
    if (!script) {
        err << "tug: try-level: " << error << "\n";
        return 2;
    }
    // Must live until the function returns: the trace is read from it after the game has ended.
    RunFolder folder;
    if (!folder.ok()) {
        err << "tug: try-level: cannot make a folder for the run\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directory(folder.file("data"), ec);
    Write(folder.file("run.script"), script->text);
    Write(folder.file("config.json"), "{}");  // fetched, empty: the ads are set up

    RunOptions options;
    options.headless = !r.window;
    options.screen = r.screen;
    // A fixed seed keeps what depends on it the same from one run to the next.
    options.seed = 7;
    options.dataDir = folder.file("data");
    options.scriptFile = folder.file("run.script");
    options.traceFile = folder.file("trace.jsonl");
    options.logFile = folder.file("log.txt");
    options.remoteConfig = folder.file("config.json");
    options.contentDir = r.content;
    options.startLevel = r.level;
    // An end of 6 and a wait of 17.5 give 53.5 s. The extra 30 s also has to cover the opening
    // await, which may take up to 10 s.
    options.seconds = script->end + script->within + 30.0;  // a bound in case nothing ends it

    // The game's own messages are read for the reason of a failed run; its log goes to the file.
    std::ostringstream gameErrors;
    // The old buffer must be put back before `gameErrors` is destroyed, or std::cerr would keep
    // pointing at a dead buffer.
    std::streambuf* cerr = std::cerr.rdbuf(gameErrors.rdbuf());
    Log::SetConsoleEnabled(false);
    int exitCode = 0;
    {
        // The inner scope destroys the game before std::cerr is restored and the trace is read, so
        // messages from its shutdown are captured too.
        GameApp app(options);
        exitCode = app.Run();
    }
    Log::SetConsoleEnabled(true);
    std::cerr.rdbuf(cerr);

    const Outcome o = ReadTrace(folder.file("trace.jsonl"), r.level, script->tapLine);
    const std::string prefix = "level " + std::to_string(r.level) + ": ";
    // A win in the trace counts even if the run later failed or returned another exit code.
    if (o.wonAt) {
        out << prefix << "won at t = " << Number(*o.wonAt) << " s";
        if (o.tapAt) out << " (" << Number(*o.wonAt - *o.tapAt) << " s after the start tap)";
        out << "\n";
        return 0;
    }
    std::string reason = FirstError(gameErrors.str());
    // The temporary script's path is exchanged for the solution's. The line number behind it
    // stays, as it is valid for both.
    if (const std::string temp = folder.file("run.script"); reason.rfind(temp, 0) == 0)
        reason = solution + reason.substr(temp.size());
    if (reason.find(kCompletionButton) != std::string::npos) {
        reason = "every step of " + solution + " ran and no win came within " +
                 Number(script->within) + " s of its last";
    } else if (reason.empty()) {
        // Reached when the game printed nothing, for instance when the time limit ended the run.
        reason = exitCode == 0 ? "no win before the run's end"
                               : "the run ended with code " + std::to_string(exitCode);
    }
    out << prefix << "not won: " << reason << "\n";
    return 1;
}

}  // namespace tug
