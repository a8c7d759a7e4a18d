#include "apps/tug/game_app.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "apps/tug/level_tools.h"
#include "apps/tug/trace_writer.h"
#include "audio/sound_assets.h"
#include "effects/overlays/overlay_cycle.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/sdl_mixer_audio_device.h"
#include "engine/core/content_error.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/math/random.h"
#include "engine/os/os.h"
#include "engine/physics/physics2d_system.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_render_device.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/folder_lock.h"
#include "engine/storage/preference_retry_system.h"
#include "engine/storage/preference_store.h"
#include "engine/time/wake.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/analytics/analytics.h"
#include "sdk/consent/consent.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/dispatcher/sdk_random.h"
#include "sdk/http/http_client.h"
#include "sdk/mediation/mediation.h"
#include "sdk/remote_config/remote_config.h"
#include "sdk/review/review.h"
#include "sdk/script/script_hooks.h"

namespace tug {
namespace {
constexpr const char* kFirstScene = "Loading";
constexpr double kHeadlessStep = 1.0 / 60.0;

/// Empty when the folder that would hold `file` exists; otherwise says which folder is missing.
std::string MissingFolderOf(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return "";
    return "the folder " + folder.string() + " does not exist";
}
}  // namespace

GameApp::GameApp(RunOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    world_.reset();  // components first, then the devices they draw and play through
    // The render device goes before the window, because in a windowed run it was created from it.
    renderDevice_.reset();
    window_.reset();
    // PlayerPrefs is bound to the store that prefs_ owns. It is unbound only after the world is
    // gone, so components can still reach their preferences while they are destroyed, and before
    // prefs_ itself goes.
    PlayerPrefs::Bind(nullptr);
}

bool GameApp::SetUp(std::string& error) {
    if (options_.dataDir) DataFolder::SetOverride(*options_.dataDir);
    DataFolderResult folder = DataFolder::Ensure();
    if (!folder.ok) {
        error = folder.error;
        return false;
    }
    folderLock_ = std::make_unique<FolderLock>(folder.path);
    if (!folderLock_->ok()) {
        error = folderLock_->error();
        return false;
    }
    RemoveStaleTempFiles(folder.path);
    if (options_.logFile) {
        // The log library would make missing folders on its own: a mistyped path is refused.
        if (std::string missing = MissingFolderOf(*options_.logFile); !missing.empty()) {
            error = "cannot write the log file " + *options_.logFile + ": " + missing;
            return false;
        }
        if (!Log::AddFileSink(*options_.logFile)) {
            error = "cannot write the log file " + *options_.logFile;
            return false;
        }
    }
    if (options_.traceFile) {
        trace_ = std::make_unique<TraceWriter>(*options_.traceFile);
        if (!trace_->ok()) {
            error = trace_->error();
            return false;
        }
    }
    if (options_.scriptFile) {
        ScriptParseResult parsed = LoadScript(*options_.scriptFile);
        if (!parsed.ok()) {
            error = parsed.error;
            exitCode_ = 2;
            return false;
        }
        script_ =
            std::make_unique<ScriptPlayer>(std::move(parsed.steps), *options_.scriptFile, *this);
    }
    const unsigned seed = options_.seed ? *options_.seed : static_cast<unsigned>(SDL_GetTicks());
    Random::InitState(seed);
    SdkSeed::Set(seed);
    // The simulated services answer `sdk SERVICE ...` script lines.
    RemoteConfig::RegisterScriptCommands();
    Consent::RegisterScriptCommands();
    Ads::RegisterMediationScript();
    Ads::RegisterNetworkScript();
    Analytics::RegisterScriptCommands();
    Review::RegisterScriptCommands();
    // In a window the consent form is drawn and waits for the player's press; headless runs
    // answer it by script or by the stand-in's default.
    if (!options_.headless) {
        if (SimulatedConsent* consent = Consent::simulated()) {
            consent->settings().waitForPlayer = true;
        }
    }
    if (options_.remoteConfig) RemoteConfig::simulated()->SetSource(*options_.remoteConfig);

    WindowOptions windowOptions;
    windowOptions.headless = options_.headless;
    if (options_.screen) {
        windowOptions.width = options_.screen->width;
        windowOptions.height = options_.screen->height;
        if (!options_.headless) {
            // A phone-sized screen is shown scaled to fit the desktop, keeping its shape.
            SDL_Rect usable{0, 0, 0, 0};
            if (SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
                usable.h > 0 && windowOptions.height > usable.h * 9 / 10) {
                float scale = static_cast<float>(usable.h) * 0.9f / windowOptions.height;
                windowOptions.width = static_cast<int>(windowOptions.width * scale);
                windowOptions.height = static_cast<int>(windowOptions.height * scale);
            }
        }
    }
    window_ = Window::Create(windowOptions);
    if (!window_) {
        error = "cannot open the game window (no display?); try --headless";
        return false;
    }
    if (options_.headless) {
        // Off-screen, drawn only for the frames a screenshot step asks for.
        renderDevice_ = SdlRenderDevice::CreateOffscreen(Screen::width(), Screen::height());
        if (renderDevice_) renderDevice_->SetDrawOnlyDuePictures(true);
    } else {
        renderDevice_ = SdlRenderDevice::Create(*window_);
    }
    if (!renderDevice_) {
        error = options_.headless ? "cannot make the off-screen picture of the game"
                                  : "cannot draw into the game window";
        return false;
    }
    prefs_ = std::make_unique<PreferenceStore>(DataFolder::Join(PreferenceStore::kFileName));
    PlayerPrefs::Bind(prefs_.get());
    return true;
}

void GameApp::BuildWorld() {
    std::unique_ptr<Clock> clock;
    if (options_.headless) {
        auto fixed = std::make_unique<FixedStepClock>(kHeadlessStep);
        fixedClock_ = fixed.get();
        clock = std::move(fixed);
    } else {
        clock = std::make_unique<RealClock>();
    }
    world_ = std::make_unique<World>(std::move(clock));
    if (options_.contentDir) world_->SetContentRoot(*options_.contentDir);
    // Service delays follow the game's clock, so headless runs are repeatable.
    Dispatcher::main().SetClock(&world_->clock());
    world_->AddSystem<PreferenceRetrySystem>();  // writes that wait for a locked store
    world_->AddSystem<InputSystem>();
    // Canvases draw inside the render system's frame, after the world's cameras.
    world_->AddSystem<UISystem>();
    world_->AddSystem<Physics2DSystem>();
    world_->AddSystem<TweenSystem>();
    if (options_.headless) {
        world_->AddSystem<AudioSystem>(std::make_unique<NullAudioDevice>());
    } else {
        // The sound library loads after the first frame is on screen (see Loop).
        auto mixer = std::make_unique<SdlMixerAudioDevice>(SdlMixerOptions{.openLater = true});
        unopenedMixer_ = mixer.get();
        world_->AddSystem<AudioSystem>(std::move(mixer));
    }
    world_->AddSystem<RenderSystem>(*renderDevice_);
    RegisterAllTypes();
    InstallSoundAssets(world_->contentRoot());
}

int GameApp::Run() {
    std::string error;
    if (!SetUp(error)) {
        std::cerr << "tug: " << error << "\n";
        return exitCode_ != 0 ? exitCode_ : 1;
    }
    try {
        BuildWorld();
        if (options_.headless) {
            if (options_.seconds) {
                Log::Infof("Running headless on a fixed 60 Hz clock for {:g} s of game time",
                           *options_.seconds);
            } else {
                Log::Info("Running headless on a fixed 60 Hz clock until the game quits");
            }
        }
        const std::string firstScene =
            options_.sandbox ? "sandbox/" + *options_.sandbox : std::string(kFirstScene);
        if (options_.sandbox && !world_->HasSceneSource(firstScene)) {
            std::cerr << "tug: no sandbox named '" << *options_.sandbox << "' in "
                      << (world_->contentRoot() / "scenes" / "sandbox").string() << "\n";
            return 1;
        }
        world_->LoadScene(firstScene);
        if ((levelTools_ = LevelTools::Make(options_))) levelTools_->Begin();
        Loop();
        world_->Quit();
    } catch (const ContentError& e) {
        std::cerr << "tug: " << e.what() << "\n";
        return 1;
    }
    if (!failure_.empty()) {
        std::cerr << "tug: " << failure_ << "\n";
        return exitCode_ != 0 ? exitCode_ : 1;
    }
    return 0;
}

void GameApp::Loop() {
    std::uint64_t frameStart = SDL_GetPerformanceCounter();
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!world_->quitRequested()) {
        PumpWindowEvents();
        if (window_->quitRequested()) break;
        // A headless run waits for the network instead of running ahead of it, so the same
        // seed, script and servers give the same run.
        if (options_.headless) HttpClient::SettleAll();
        if (paused_) {
            WaitInBackground();
            // The script goes on in the background: it is what brings the game back.
            if (!RunScript()) return;
            if (TimeUp()) break;
            continue;
        }
        if (!RunScript()) return;
        if (levelTools_ && !levelTools_->Frame(world_->clock().Now(), failure_)) {
            exitCode_ = 1;
            return;
        }
        Os::Update(world_->time().unscaledDeltaTime);
        Dispatcher::Pump();  // service callbacks run on the main thread, between frames
        world_->Frame();
        // The frame saved the pictures the script asked for; a failed save ends the run.
        if (failure_ = renderDevice_->TakeScreenshotError(); !failure_.empty()) {
            exitCode_ = 1;
            return;
        }
        if (TimeUp()) break;
        if (unopenedMixer_ != nullptr) {
            unopenedMixer_->OpenOutput();
            unopenedMixer_ = nullptr;
        }
        if (!options_.headless) {
            // Pace the window to the requested frame rate; the headless clock needs no waiting.
            int fps = world_->time().targetFrameRate > 0 ? world_->time().targetFrameRate : 60;
            double frameSeconds = 1.0 / fps;
            double spent = (SDL_GetPerformanceCounter() - frameStart) / ticksPerSecond;
            if (spent < frameSeconds) SDL_Delay(static_cast<Uint32>((frameSeconds - spent) * 1000));
            RestWhileStill(frameSeconds);
            frameStart = SDL_GetPerformanceCounter();
        }
    }
}

void GameApp::RestWhileStill(double frameSeconds) {
    Clock& clock = world_->clock();
    auto nextWake = [this, &clock] {
        WakeTime wake = world_->NextWake();
        Os::AddWake(wake, clock.Now());
        // The services' delays run on the world's clock.
        const MainThreadDispatcher& dispatcher = Dispatcher::main();
        if (dispatcher.polling()) wake.Now("a service polling every frame");
        if (const double due = dispatcher.nextDueTime(); due >= 0.0) wake.AtReal(due);
        if (HttpClient::AnyPending()) wake.Now("an HTTP request in flight");
        if (script_ && !script_->finished()) wake.Now("a script");
        if (levelTools_ && levelTools_->busy()) wake.Now("the level tools");
        return wake;
    };
    auto waitForEvents = [this](double seconds) {
        return window_->WaitEvents(std::max(1, static_cast<int>(std::ceil(seconds * 1000.0))));
    };
    if (SleepWhileStill(clock, world_->time(), nextWake, waitForEvents) <= 0.0) return;
    // Toasts count real time outside the world's frame.
    Os::Update(static_cast<float>(world_->PassStillTime(frameSeconds)));
}

void GameApp::WaitInBackground() {
    if (options_.headless) {
        // Time passes in the background as it would on a phone: real-time waits and ad caps
        // count it, the game's frames do not.
        fixedClock_->Skip(kHeadlessStep);
        backgroundSeconds_ += kHeadlessStep;
        return;
    }
    // In the background the window waits on events and uses next to no CPU; a script's next
    // step still comes on time.
    const std::uint64_t start = SDL_GetPerformanceCounter();
    window_->WaitEvents(script_ ? 10 : 250);
    backgroundSeconds_ += static_cast<double>(SDL_GetPerformanceCounter() - start) /
                          static_cast<double>(SDL_GetPerformanceFrequency());
}

double GameApp::RunSeconds() const {
    return world_->time().time + backgroundSeconds_;
}

bool GameApp::TimeUp() const {
    return options_.seconds && RunSeconds() >= *options_.seconds - 1e-9;
}

bool GameApp::RunScript() {
    if (!script_) return true;
    script_->Update(RunSeconds());
    if (script_->error().empty()) return true;
    failure_ = script_->error();
    exitCode_ = 2;
    return false;
}

void GameApp::PumpWindowEvents() {
    std::vector<PlatformEvent> events;
    window_->PollEvents(events);
    for (const PlatformEvent& e : events) {
        switch (e.type) {
            case PlatformEventType::FocusLost:
            case PlatformEventType::Minimized:
                SetPaused(true);
                break;
            case PlatformEventType::FocusGained:
            case PlatformEventType::Restored:
                // Getting focus back or being restored does not resume by itself: the window is
                // asked whether it still counts as paused.
                SetPaused(window_->paused());
                break;
            case PlatformEventType::PointerDown:
                PointerDown({e.position.x, e.position.y});
                break;
            case PlatformEventType::PointerMove:
                PointerMove({e.position.x, e.position.y});
                break;
            case PlatformEventType::PointerUp:
                PointerUp();
                break;
            case PlatformEventType::Key:
            case PlatformEventType::Wheel:
                // The window itself toggles fullscreen on F11; F3 shows the developer overlays;
                // everything else is game input.
                if (e.type == PlatformEventType::Key && e.keyDown && !e.repeat && e.key == "F3") {
                    // Only the first press gets here, so holding the key does not make the
                    // overlays flicker.
                    ToggleOverlays();
                } else if (e.key != "F11") {
                    InputSystem::Ensure(*world_).source().Feed(e, Screen::height());
                }
                break;
            default:
                break;
        }
    }
}

// The early return gives the game one pair of messages per change: losing focus and then being
// minimised pauses it once. Focus is sent before pause in both directions.
void GameApp::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    world_->SendApplicationFocus(!paused);
    world_->SendApplicationPause(paused);
}

bool GameApp::Locate(const ScriptTarget& target, ScriptPoint& out, std::string& error) {
    if (!target.isPath()) {
        out = target.point();
        return true;
    }
    // Offsets are in the level's own units: through the level's transform, they shrink with a
    // level that the screen's fitting scaled down, so one solution plays on every screen.
    GameManager* manager = target.offset ? FindObjectOfType<GameManager>() : nullptr;
    GameObject* level = manager != nullptr ? manager->LevelObject() : nullptr;
    auto levelPoint = [level](float x, float y) {
        const Vector3 local{x, y, 0.0f};
        return level != nullptr ? level->transform()->TransformPoint(local) : local;
    };
    Vector3 world{};
    if (target.isLevelPoint()) {
        world = levelPoint(target.offset->dx, target.offset->dy);
    } else {
        GameObject* object = world_->FindByPath(target.path(), false);
        if (object == nullptr) {
            error = "no active object at " + target.path() + " (loaded: " + LoadedLevelText() + ")";
            return false;
        }
        world = object->transform()->position();
        if (target.offset) {
            const Vector3 shift =
                levelPoint(target.offset->dx, target.offset->dy) - levelPoint(0, 0);
            world = world + shift;
        }
    }
    Camera* camera = Camera::main();
    if (camera == nullptr) {
        error = "no main camera to find " +
                (target.isLevelPoint() ? std::string("a level point") : target.path()) +
                " on the screen";
        return false;
    }
    Vector3 screen = camera->WorldToScreenPoint(world);
    out = {screen.x, static_cast<float>(Screen::height()) - screen.y};
    return true;
}

// Scripts give points with y down from the top, as a player sees the screen; the input source
// takes screen pixels with y up.
void GameApp::PointerDown(ScriptPoint p) {
    pointerDown_ = true;
    Trace::Emit("input", {{"event", "down"}, {"x", p.x}, {"y", p.y}});
    // On a screen 960 high, a press 100 below the top reaches the input source as 860.
    InputSystem::Ensure(*world_).source().Press(p.x, static_cast<float>(Screen::height()) - p.y);
}

void GameApp::PointerMove(ScriptPoint p) {
    InputSystem::Ensure(*world_).source().Move(p.x, static_cast<float>(Screen::height()) - p.y);
}

void GameApp::PointerUp() {
    // A release without a press before it is dropped, so neither the trace nor the input source
    // sees an unmatched up.
    if (!pointerDown_) return;
    pointerDown_ = false;
    Trace::Emit("input", {{"event", "up"}});
    InputSystem::Ensure(*world_).source().Release();
}

bool GameApp::ClickButton(const std::string& path, std::string& error) {
    if (tug::ClickButton(path, &error)) return true;
    error += " (loaded: " + LoadedLevelText() + ")";
    return false;
}

void GameApp::ToggleOverlays() {
    if (GameObject* overlays = world_->FindByPath("Global/Overlays", true)) {
        CycleOverlays(*overlays);
    }
}

// F11 and F3 act directly, as they do for a real keyboard, and are not passed on as game input.
void GameApp::Key(const std::string& name) {
    if (name == "F11" || name == "f11") {
        window_->ToggleFullscreen();
        return;
    }
    if (name == "F3" || name == "f3") {
        ToggleOverlays();
        return;
    }
    PointerSource& source = InputSystem::Ensure(*world_).source();
    // Press and release are both fed in this one call, so a script's key is never left held down.
    source.Key(name, true);
    source.Key(name, false);
}

void GameApp::SetNetwork(bool on) {
    Os::network().ForceState(on);
}

void GameApp::SetBackground(bool background) {
    // Takes the same route as the window losing focus, so the game gets the same focus and pause
    // messages.
    SetPaused(background);
}

// A screenshot step asks for the picture of the frame that runs next, at the step's time; the
// frame saves it as it ends.
bool GameApp::Screenshot(const std::string& file, std::string& error) {
    std::string path = !file.empty() ? file : options_.screenshotFile.value_or("");
    if (path.empty()) {
        error = "screenshot needs a file: give one on the line or with --screenshot";
        return false;
    }
    if (std::string missing = MissingFolderOf(path); !missing.empty()) {
        error = "cannot save the screenshot " + path + ": " + missing;
        return false;
    }
    if (paused_) {
        error =
            "screenshot in the background: the game draws no frame there (take it after "
            "'foreground')";
        return false;
    }
    renderDevice_->RequestScreenshot(path);
    return true;
}

void GameApp::Quit() {
    world_->Quit();
}

bool GameApp::Sdk(const std::vector<std::string>& words, std::string& error) {
    // Hands the words to the script commands that SetUp registered for the simulated services.
    return SdkScript::Run(words, error);
}

// Returns 0 for an object that is missing or inactive. A button must also be clickable according
// to the event system, so one that is present but cannot be clicked gives 0 too; other objects
// need only be active.
std::uint64_t GameApp::ShownObject(const std::string& path) {
    GameObject* object = world_->FindByPath(path, false);
    if (object == nullptr) return 0;
    if (auto* button = object->GetComponent<Button>()) {
        EventSystem* events = EventSystem::current();
        if (events == nullptr || !events->CanClick(button)) return 0;
    }
    return object->instanceId();
}

namespace {
/// Why a player would not see `object` on the screen; empty when it is drawn visibly: no
/// disabled canvas and no fully faded group above it, and something of it drawn opaque enough.
std::string Invisibility(GameObject* object) {
    float groupAlpha = 1.0f;
    for (Transform* t = object->transform(); t != nullptr; t = t->parent()) {
        GameObject* o = t->gameObject();
        for (Canvas* canvas : o->GetComponents<Canvas>()) {
            if (!canvas->enabled()) return "its canvas '" + o->name() + "' is hidden";
        }
        for (CanvasGroup* group : o->GetComponents<CanvasGroup>()) {
            if (group->enabled()) groupAlpha *= group->alpha;
        }
    }
    if (groupAlpha < 0.05f) return "it is faded out";
    for (Graphic* graphic : object->GetComponentsInChildren<Graphic>()) {
        if (graphic->isActiveAndEnabled() && graphic->color.a * groupAlpha >= 0.05f) return "";
    }
    return "nothing of it is drawn";
}
}  // namespace

bool GameApp::LocateControl(const std::string& path, ScriptPoint& out, std::string& error) {
    GameObject* object = world_->FindByPath(path, false);
    auto* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
    if (button == nullptr) {
        error = object == nullptr ? "no active object at " + path : path + " has no Button";
        return false;
    }
    EventSystem* events = EventSystem::current();
    if (events == nullptr) {
        error = "cannot touch " + path + ": the World has no UI";
        return false;
    }
    // Covered, inactive or not interactable: what the event system itself refuses.
    if (!events->CanClick(button, &error)) return false;
    if (std::string why = Invisibility(object); !why.empty()) {
        error = "the button '" + object->name() + "' cannot be seen: " + why;
        return false;
    }
    Affine2 toScreen;
    auto* rect = dynamic_cast<RectTransform*>(object->transform());
    if (rect == nullptr || !UISystem::LocalToScreen(*rect, toScreen)) {
        error = "the button '" + object->name() + "' is not on a canvas";
        return false;
    }
    const Vector2 middle = toScreen.Apply(rect->rect().center());
    out = {middle.x, static_cast<float>(Screen::height()) - middle.y};
    return true;
}

std::string GameApp::SolutionsFolder() {
    return (world_->contentRoot() / "solutions").string();
}

}  // namespace tug
