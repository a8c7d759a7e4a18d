#pragma once
// GameApp: one run of the game, in the window or headless, with its script and trace.
#include <memory>
#include <optional>
#include <string>

#include "apps/tug/command_line.h"
#include "apps/tug/script_player.h"

namespace tug {

class World;
class Window;
class RenderDevice;
class PreferenceStore;
class TraceWriter;
class FixedStepClock;
class SdlMixerAudioDevice;
class FolderLock;
class LevelTools;

class GameApp final : public ScriptHost {
  public:
    explicit GameApp(RunOptions options);
    ~GameApp() override;

    /// Runs until the window closes, the game quits, the script ends it or --seconds pass.
    /// Returns the process exit code: 0, 1 for a failure at run time, 2 for a bad script line.
    int Run();
#ifdef __EMSCRIPTEN__
    /// In a browser: sets the game up and hands its frames to the page's animation frames, then
    /// returns at once (the page must not be blocked). Returns 0, or the exit code of a failure.
    int StartInBrowser();
    /// "X Y" in canvas pixels of a UI button's path or of a script target ("@PATH", "@+X,Y").
    std::string LocateInBrowser(const std::string& where);
    /// One animation frame in the browser.
    void BrowserFrame();
#endif

    // ScriptHost
    bool Locate(const ScriptTarget& target, ScriptPoint& out, std::string& error) override;
    void PointerDown(ScriptPoint p) override;
    void PointerMove(ScriptPoint p) override;
    void PointerUp() override;
    bool ClickButton(const std::string& path, std::string& error) override;
    void Key(const std::string& name) override;
    void SetNetwork(bool on) override;
    void SetBackground(bool background) override;
    bool Screenshot(const std::string& file, std::string& error) override;
    void Quit() override;
    bool Sdk(const std::vector<std::string>& words, std::string& error) override;
    std::uint64_t ShownObject(const std::string& path) override;
    bool LocateControl(const std::string& path, ScriptPoint& out, std::string& error) override;
    std::string SolutionsFolder() override;

  private:
    bool SetUp(std::string& error);
    void BuildWorld();
    void Loop();
    /// In the window, sleeps while nothing moves and no timer is due, then gives the world the
    /// time slept; `frameSeconds` is one paced frame.
    void RestWhileStill(double frameSeconds);
    void PumpWindowEvents();
    void SetPaused(bool paused);
    /// One turn of the loop while the game is in the background.
    void WaitInBackground();
    /// Seconds of the run: game time plus the time spent in the background.
    double RunSeconds() const;
    bool TimeUp() const;
    /// Plays the script's due steps; false when a step failed (the run ends with its error).
    bool RunScript();
    void ToggleOverlays();
#ifdef __EMSCRIPTEN__
    void StopInBrowser(const std::string& error);
#endif

    RunOptions options_;
    std::unique_ptr<FolderLock> folderLock_;  // held for the whole run
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderDevice> renderDevice_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<World> world_;
    std::unique_ptr<ScriptPlayer> script_;
    std::unique_ptr<LevelTools> levelTools_;  // --level, --bonus, --watch
    FixedStepClock* fixedClock_ = nullptr;
    SdlMixerAudioDevice* unopenedMixer_ = nullptr;  // opened after the first frame
    bool paused_ = false;
    double backgroundSeconds_ = 0.0;
    bool pointerDown_ = false;
    int exitCode_ = 0;
    std::string failure_;
};

/// Links in every component type the content may name.
void RegisterAllTypes();

}  // namespace tug
