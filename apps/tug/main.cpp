// tug: the game, and the small commands a player or developer needs around it.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "apps/tug/command_line.h"
#include "apps/tug/fatal_error.h"
#include "apps/tug/game_app.h"
#include "apps/tug/try_level.h"
#include "apps/tug/validate.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs_command.h"
#include "sdk/notifications/local_notifications.h"

int main(int argc, char** argv) {
    using namespace tug;
    // Nothing catches here on purpose: an exception that reaches the top ends in the handler
    // before any stack is unwound, so no shutdown code runs and saves what it should not.
    InstallFatalErrorHandler();
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    if (!parsed.commandLine) {
        std::cerr << "tug: " << parsed.error << "\n";
        return 2;
    }
    const CommandLine& cl = *parsed.commandLine;
    if (cl.run.dataDir) DataFolder::SetOverride(*cl.run.dataDir);
    switch (cl.kind) {
        case CommandLine::Kind::Help:
            std::cout << UsageText();
            return 0;
        case CommandLine::Kind::Version:
            std::cout << "tug 0.1.0\n";
            return 0;
        case CommandLine::Kind::Prefs:
            return RunPrefsCommand(cl.subcommandArgs, std::cout, std::cerr);
        case CommandLine::Kind::Notifications: {
            if (!cl.subcommandArgs.empty()) {
                std::cerr << "tug: notifications takes no option but --data-dir DIR, got '"
                          << cl.subcommandArgs.front() << "'\n";
                return 2;
            }
            DataFolderResult folder = DataFolder::Resolve();
            if (!folder.ok) {
                std::cerr << "tug: " << folder.error << "\n";
                return 1;
            }
            if (std::error_code ec; std::filesystem::exists(folder.path, ec) &&
                                    !std::filesystem::is_directory(folder.path, ec)) {
                std::cerr << "tug: data folder " << folder.path << " is not a folder\n";
                return 1;
            }
            return RunNotificationsCommand(
                DataFolder::Join(folder.path, Notifications::kScheduleFileName), std::cout,
                std::cerr);
        }
        case CommandLine::Kind::Validate:
            RegisterAllTypes();
            return RunValidateCommand(cl.subcommandArgs, std::cout, std::cerr);
        case CommandLine::Kind::TryLevel:
            RegisterAllTypes();
            return RunTryLevelCommand(cl.subcommandArgs, std::cout, std::cerr);
        case CommandLine::Kind::Run:
            break;
    }
#ifdef __EMSCRIPTEN__
    // The page's frames go on after main returns, so the game outlives it.
    return (new GameApp(cl.run))->StartInBrowser();
#else
    GameApp app(cl.run);
    return app.Run();
#endif
}
