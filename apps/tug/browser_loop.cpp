// The game's frame loop in a browser: the page's animation frames call one frame at a time, as a
// loop of our own would block the page. The frame does what the window's loop does; the data
// folder is copied to the browser's storage after any frame that wrote to it.
#include <emscripten.h>

#include <cstdio>
#include <iostream>

#include "apps/tug/game_app.h"
#include "apps/tug/level_tools.h"
#include "apps/tug/script.h"
#include "engine/core/content_error.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/os/os.h"
#include "engine/platform/window.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/web/browser_storage.h"
#include "sdk/dispatcher/dispatcher.h"

namespace tug {
namespace {

GameApp* running = nullptr;

void Frame(void* app) {
    static_cast<GameApp*>(app)->BrowserFrame();
}

std::string& DataPath() {
    static std::string path = DataFolder::Path();
    return path;
}

// clang-format off
EM_JS(void, TellPageStopped, (const char* error), {
    if (Module.tugStopped) Module.tugStopped(UTF8ToString(error));
});
// clang-format on

}  // namespace

int GameApp::StartInBrowser() {
    std::string error;
    if (!SetUp(error)) {
        StopInBrowser(error);
        return exitCode_ != 0 ? exitCode_ : 1;
    }
    try {
        BuildWorld();
        world_->LoadScene(options_.sandbox ? "sandbox/" + *options_.sandbox : "Loading");
        if ((levelTools_ = LevelTools::Make(options_))) levelTools_->Begin();
    } catch (const ContentError& e) {
        StopInBrowser(e.what());
        return 1;
    }
    Log::Info("Running in the browser on its animation frames");
    running = this;
    emscripten_set_main_loop_arg(&Frame, this, 0, 0);
    return 0;
}

void GameApp::BrowserFrame() {
    try {
        PumpWindowEvents();
        if (window_->quitRequested() || world_->quitRequested()) {
            world_->Quit();
            StopInBrowser("");
            return;
        }
        // A hidden tab gets no frames at all; an unfocused one keeps its frames but the game
        // stays paused, as the window's does.
        if (!paused_) {
            if (!RunScript() ||
                (levelTools_ && !levelTools_->Frame(world_->clock().Now(), failure_))) {
                StopInBrowser(failure_);
                return;
            }
            Os::Update(world_->time().unscaledDeltaTime);
            Dispatcher::Pump();
            world_->Frame();
        }
        BrowserStorage::SyncIfChanged(DataPath());
    } catch (const ContentError& e) {
        StopInBrowser(e.what());
    }
}

void GameApp::StopInBrowser(const std::string& error) {
    emscripten_cancel_main_loop();
    if (!error.empty()) std::cerr << "tug: " << error << "\n";
    BrowserStorage::SyncIfChanged(DataPath());
    TellPageStopped(error.c_str());
}

std::string GameApp::LocateInBrowser(const std::string& where) {
    ScriptPoint point;
    std::string error;
    // A UI button by its path, or anything a script's tap can aim at ("@PATH", "@+X,Y").
    if (!where.starts_with("@")) {
        if (!LocateControl(where, point, error)) return "error: " + error;
    } else {
        // A path may hold spaces: scripts quote it.
        const std::string target = where.starts_with("@+") ? where : "\"" + where + "\"";
        ScriptParseResult parsed = ParseScript("0 tap " + target + "\n", "locate");
        if (!parsed.ok()) return "error: " + parsed.error;
        if (!Locate(parsed.steps.front().target, point, error)) return "error: " + error;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f", point.x, point.y);
    return text;
}

}  // namespace tug

/// Where a control or a point of the level is on the canvas now, in canvas pixels from the top
/// left ("X Y"), or "error: ..." saying why not: how a test of the page finds what to touch.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tug_locate(const char* where) {
    static std::string answer;
    answer = tug::running != nullptr ? tug::running->LocateInBrowser(where)
                                     : "error: the game has not started";
    return answer.c_str();
}
