#pragma once
// The tug command line: options of the game run, and the subcommands for developers.
#include <optional>
#include <string>
#include <vector>

namespace tug {

struct ScreenSize {
    int width = 540;
    int height = 960;
};

struct RunOptions {
    bool headless = false;
    std::optional<double> seconds;  ///< quit after this much game time
    std::optional<std::string> dataDir;
    std::optional<ScreenSize> screen;  ///< window or headless screen size in pixels
    std::optional<unsigned> seed;
    std::optional<std::string> scriptFile;
    std::optional<std::string> traceFile;
    std::optional<std::string> screenshotFile;
    std::optional<std::string> logFile;
    std::optional<std::string> remoteConfig;
    std::optional<std::string> sandbox;
    bool openedFromNotification = false;
    std::optional<int> startLevel;          ///< --level N: start in that level's start screen
    std::optional<int> startBonus;          ///< --bonus N: start in that bonus level
    bool watch = false;                     ///< reload the started level when its files change
    std::optional<std::string> contentDir;  ///< read the content from here, not the built-in one
};

struct CommandLine {
    enum class Kind { Run, Help, Version, Prefs, Validate, Notifications, TryLevel };
    Kind kind = Kind::Run;
    RunOptions run;
    std::vector<std::string> subcommandArgs;  ///< arguments after the subcommand word
};

struct ParseResult {
    std::optional<CommandLine> commandLine;
    std::string error;  ///< one line, set when commandLine is empty
};

/// Parses argv (without the program name). Never exits; the caller prints `error` and exits 2.
ParseResult ParseCommandLine(const std::vector<std::string>& args);
/// The text of `tug --help`.
std::string UsageText();

}  // namespace tug
