/*
 * Stands up a headless world with the systems, registered types and clean static state a small
 * level needs, then plays it through pointer input or direct calls on the game manager. The
 * constructor does the part every test shares. BuildGameplay must follow before the helpers that
 * go through `game` are used, while Tap and Drag need only the input system and the camera.
 * Pointer helpers turn world points into screen points and step the world themselves, so their
 * effects are in place when they return. The destructor clears the statics again for the next
 * test.
 */
#include "tests/level_loop/level_loop_fixture.h"

#include <spdlog/fmt/fmt.h>

#include "audio/sound_manager.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_assets.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/core/template.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/platform/screen.h"
#include "engine/render/line_renderer.h"
#include "engine/render/register_render_types.h"
#include "engine/storage/preference_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "game/game_types.h"
#include "game/level_manager.h"
#include "game/setting_data.h"
#include "game/user_data.h"
#include "mechanics/behaviours/behaviour_types.h"
#include "mechanics/detect/detect_types.h"
#include "mechanics/drag/drag_types.h"
#include "mechanics/drag/line_drawer.h"
#include "mechanics/fitting/background_filler.h"
#include "mechanics/fitting/fitting_types.h"
#include "popups/framework/popup_framework.h"
#include "tests/popups/bare_popup_manager.h"
#include "tests/popups/test_sound_manager.h"

namespace tug::testing {

namespace {

// Literal JSON braces are doubled because fmt reads single ones as placeholders: {0} is the name,
// {1} and {2} the button's position. The short ids let Play refer to its sibling objects by "ref".
// Start comes before Field, and LevelChild's indexes 0 and 1 rely on that order.
std::string SmallLevel(const std::string& name, Vector2 button) {
    return fmt::format(R"({{
        "name": "{0}",
        "children": [
          {{"name": "Start", "id": "s", "children": [
             {{"name": "Open", "id": "o"}},
             {{"name": "End", "id": "e", "active": false}},
             {{"name": "Button", "transform": {{"position": [{1}, {2}]}}, "components": [
                {{"type": "BoxCollider2D", "size": [1, 1]}},
                {{"type": "Play", "StartGameplay": {{"ref": "s"}}, "Gameplay": {{"ref": "f"}},
                  "Open": {{"ref": "o"}}, "End": {{"ref": "e"}}}}]}}]}},
          {{"name": "Field", "id": "f", "active": false}}
        ]}})",
                       name, button.x, button.y);
}

// The template is named "L1" but LevelName is "Name L1", so a test can tell which of the two a
// piece of code used.
Level MakeEntry(const std::string& name, Vector2 button) {
    Level level;
    level.LevelPrefab = Template::Parse(SmallLevel(name, button), name);
    level.LevelName = "Name " + name;
    return level;
}

}  // namespace

LevelLoopTest::LevelLoopTest() {
    Screen::SetSize(1080, 1920);
    input = &world.AddSystem<InputSystem>();
    world.AddSystem<UISystem>();
    world.AddSystem<Physics2DSystem>();
    world.AddSystem<TweenSystem>();
    // The raw pointer has to be taken before the move, which leaves `recorder` empty. Clicks()
    // counts through it later.
    auto recorder = std::make_unique<NullAudioDevice>();
    device = recorder.get();
    world.AddSystem<AudioSystem>(std::move(recorder));

    // Level and popup templates name their components by strings such as "Play", so the types are
    // registered before the first Instantiate below.
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterUITypes();
    RegisterAnimTypes();
    PopupSystem::RegisterPopupFrameworkTypes();
    RegisterGameTypes();
    RegisterMechanicsDragTypes();
    RegisterDetectTypes();
    RegisterBehaviourTypes();
    RegisterFittingTypes();
    RegisterAnalyticsTypes();
    // Level objects carry sounds (a knock when they hit something).
    InstallAudioAssetLoaders(World::ContentRoot());

    // The fixture keeps ownership of the store, and PlayerPrefs is only given a raw pointer to it.
    prefs = std::make_unique<PreferenceStore>((world.dataDir() / "prefs.sqlite").string());
    PlayerPrefs::Bind(prefs.get());
    SettingData::Data = SettingDictionary::Defaults();
    // These statics outlive a single fixture, so they are reset here as well as in the destructor.
    // LevelSelected is assigned after ResetState so that the reset cannot overwrite it.
    UserData::ResetState();
    GameManager::ResetState();
    GameManager::LevelSelected = 1;
    BackgroundFiller::BalanceRatio.reset();

    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0.0f, 0.0f, -10.0f});
    camera = eye->AddComponent<Camera>();
    camera->orthographicSize = 5.0f;

    // A sound manager whose click the device records by name.
    MakeTestSoundManager(mixer);

    GameObject* line = GameObject::Create("LineDrawer");
    line->AddComponent<LineRenderer>();
    line->AddComponent<LineDrawer>();
    LineDrawer::Get();

    // WhiteAlpha and WhiteActive reach the mask through PopupManager::Get(), so they depend on
    // this instance.
    Instantiate(*Template::Parse(kBarePopupManager, "level loop popup manager"), nullptr);

    GameObject* services = GameObject::Create("Analytics");
    services->AddComponent<AnalyticsManager>()->Configure({.analytics = &analytics});
}

// The body runs before the members are destroyed, so PlayerPrefs lets go of the store while
// `prefs` still holds it.
LevelLoopTest::~LevelLoopTest() {
    PlayerPrefs::Bind(nullptr);
    GameManager::ResetState();
    UserData::ResetState();
    SettingData::ResetState();
    BackgroundFiller::BalanceRatio.reset();
}

// Names count from 1 but the lists from 0: MakeCatalogue(2, 1) puts "L1" at Levels[0], "L2" at
// Levels[1] and "B1" at BonusLevels[0]. A count of 0 leaves that list empty.
std::shared_ptr<LevelSO> LevelLoopTest::MakeCatalogue(int levels, int bonusLevels, Vector2 button) {
    auto catalogue = std::make_shared<LevelSO>();
    for (int i = 1; i <= levels; ++i) {
        catalogue->Levels.push_back(MakeEntry(fmt::format("L{}", i), button));
    }
    for (int i = 1; i <= bonusLevels; ++i) {
        catalogue->BonusLevels.push_back(MakeEntry(fmt::format("B{}", i), button));
    }
    return catalogue;
}

// The level manager stands outside the "Gameplay" root, so it is active even while the screen is
// hidden.
void LevelLoopTest::BuildGameplay(std::shared_ptr<LevelSO> catalogue) {
    GameObject* levels = GameObject::Create("LevelManager");
    levels->AddComponent<LevelManager>()->Data = std::move(catalogue);

    gameplay = GameObject::Create("Gameplay");
    // Switched off before anything is put under it, so the references below are all wired up by
    // the time ShowGameplay activates the screen.
    gameplay->SetActive(false);
    Transform* root = gameplay->transform();
    auto make = [root](const char* name) { return GameObject::CreateUI(name, root); };

    GameObject* interface = make("Interface");
    header = make("Header");
    headerIngame = make("HeaderIngame");
    headerComplete = make("HeaderCompleteLevel");
    buttonComplete = make("ButtonComplete");
    buttonHelp = make("ButtonHelp");
    buttonContinue = make("ButtonContinueLevel");
    imageComplete = make("ImageComplete");
    screenBonus = make("ScreenBonusLevel");
    GameObject* title = make("Textlevel");
    GameObject* mask = make("MaskBlock");
    ui = interface->AddComponent<GameUIManager>();
    ui->Header = header;
    ui->HeaderIngame = headerIngame;
    ui->HeaderCompleteLevel = headerComplete;
    ui->ButtonComplete = buttonComplete;
    ui->ButtonHelp = buttonHelp;
    ui->ButtonContinueLevel = buttonContinue;
    ui->ImageComplete = imageComplete;
    ui->ScreenBonusLevel = screenBonus;
    ui->Textlevel = title->AddComponent<Text>();
    ui->MaskBlock = mask->AddComponent<CanvasGroup>();

    levelRoot = GameObject::Create("Levels", root)->transform();
    game = GameObject::Create("GameManager", root)->AddComponent<GameManager>();
    game->RootTransform = levelRoot;
}

void LevelLoopTest::CompleteAndNext() {
    game->OnCompleteLevel();
    game->ResetLevel(false);
    world.StepFrames(1);
}

std::string LevelLoopTest::CurrentLevelName() const {
    const GameObject* level = game->LevelObject();
    return level != nullptr ? level->name() : std::string();
}

// An index equal to the child count is already out of range: with two children, 1 is the last
// valid index and 2 gives nullptr. The index must not be negative.
GameObject* LevelLoopTest::LevelChild(int index) const {
    GameObject* level = game->LevelObject();
    if (level == nullptr || level->transform()->childCount() <= index) return nullptr;
    return level->transform()->GetChild(index)->gameObject();
}

// Screen y grows upwards: the default button at world (0, -2) is at x = 540 and y = 960 - 2 * 192
// = 576.
Vector2 LevelLoopTest::ScreenOf(Vector2 worldPoint) const {
    const Vector3 screen = camera->WorldToScreenPoint({worldPoint.x, worldPoint.y, 0.0f});
    return {screen.x, screen.y};
}

// The frame between press and release lets the game see the button held, and the last one delivers
// the release before the caller checks anything.
void LevelLoopTest::Tap(Vector2 worldPoint) {
    input->source().Press(ScreenOf(worldPoint));
    world.StepFrames(1);
    input->source().Release();
    world.StepFrames(1);
}

// Takes 1 + frames + hold + 1 frames in all. With `frames` 0 the pointer never moves and is
// released at `from`.
void LevelLoopTest::Drag(Vector2 from, Vector2 to, int frames, int hold) {
    input->source().Press(ScreenOf(from));
    world.StepFrames(1);
    for (int i = 1; i <= frames; ++i) {
        // Runs from 1/frames up to 1, so four frames give 0.25, 0.5, 0.75 and 1 and the last move
        // lands on `to`. Without the casts, integer division would give 0 until the final step.
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        input->source().Move(ScreenOf(from + (to - from) * t));
        world.StepFrames(1);
    }
    world.StepFrames(hold);
    input->source().Release();
    world.StepFrames(1);
}

float LevelLoopTest::WhiteAlpha() const {
    return PopupSystem::PopupManager::Get()->whiteMask->color.a;
}

bool LevelLoopTest::WhiteActive() const {
    return PopupSystem::PopupManager::Get()->whiteMask->gameObject()->activeSelf();
}

// Searches from the newest event back and stops at the first with this name, even if it has no
// usable level; older events are not tried. An empty result can therefore mean no such event, no
// "level" parameter, or one that is not a string.
std::string LevelLoopTest::LastLevelOf(const char* name) const {
    const auto& events = analytics.events();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->name != name) continue;
        const AnalyticsParameter* level = it->Find("level");
        // The type is checked first because std::get throws when the variant holds something other
        // than a string.
        if (level == nullptr || !level->isString()) return "";
        return std::get<std::string>(level->value);
    }
    return "";
}

}  // namespace tug::testing
