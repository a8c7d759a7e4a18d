/*
 * Builds a small playable scene in code for the behaviour tests and takes it down again. The
 * constructor adds the engine systems, registers the component types, resets the static game state
 * and then creates camera, sound, guide line, popups, interface and level objects. Tests act
 * through the touch and object helpers and read results from two recorders: the trace sink for
 * game events and the null audio device for sounds. Because much of the state is static, the
 * destructor has to detach and reset it before the next test.
 */
#include "tests/behaviours/behaviour_fixture.h"

#include "audio/sound_manager.h"
#include "audio/sound_types.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/template.h"
#include "engine/log/trace.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/register_render_types.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "game/level_manager.h"
#include "game/play.h"
#include "game/setting_data.h"
#include "game/user_data.h"
#include "mechanics/behaviours/behaviour_types.h"
#include "mechanics/drag/drag_types.h"
#include "popups/framework/popup_framework.h"
#include "tests/popups/bare_popup_manager.h"
#include "tests/popups/test_sound_manager.h"

namespace tug::testing {

BehaviourTest::BehaviourTest() {
    Screen::SetSize(540, 960);
    input = &world.AddSystem<InputSystem>();
    world.AddSystem<UISystem>();
    world.AddSystem<Physics2DSystem>();
    world.AddSystem<TweenSystem>();
    auto recorder = std::make_unique<NullAudioDevice>();
    // The plain pointer is taken before ownership moves into the audio system. It is valid only as
    // long as the world keeps that system.
    device = recorder.get();
    world.AddSystem<AudioSystem>(std::move(recorder));

    // All component types are registered before the first object is created and before the popup
    // template below is parsed and instantiated.
    RegisterPhysicsTypes();
    RegisterAudioTypes();
    RegisterRenderTypes();
    RegisterUITypes();
    RegisterSkeletonTypes();
    PopupSystem::RegisterPopupFrameworkTypes();
    RegisterGameTypes();
    RegisterSoundTypes();
    RegisterMechanicsDragTypes();
    RegisterBehaviourTypes();

    prefs = std::make_unique<PreferenceStore>((world.dataDir() / "prefs.sqlite").string());
    // The binding is a plain pointer to a store this fixture owns, so the destructor has to clear
    // it before the store is destroyed.
    PlayerPrefs::Bind(prefs.get());
    SettingData::Data = SettingDictionary::Defaults();
    // These are statics that outlive a test; without a reset, one test would begin with the
    // progress of another.
    UserData::ResetState();
    GameManager::ResetState();
    GameManager::LevelSelected = 24;
    // Keeps only the kind of each event and drops its data, which is enough for LevelsWon to
    // count. The sink captures this fixture, so it must be removed before the fixture goes away.
    Trace::SetSink(
        [this](std::string_view kind, const nlohmann::json&) { trace.emplace_back(kind); });

    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0.0f, 0.0f, -10.0f});
    eye->AddComponent<Camera>()->orthographicSize = 5.0f;

    MakeTestSoundManager(mixer);

    GameObject* line = GameObject::Create("LineDrawer");
    guideLine = line->AddComponent<LineRenderer>();
    line->AddComponent<LineDrawer>();
    LineDrawer::Get();

    Instantiate(*Template::Parse(kBarePopupManager, "behaviours popup manager"), nullptr);

    GameObject* interface = GameObject::CreateUI("Interface");
    imageComplete = GameObject::CreateUI("ImageComplete", interface->transform());
    // Both completion objects start hidden, so that finding them active later means a level was
    // completed.
    imageComplete->SetActive(false);
    headerComplete = GameObject::CreateUI("HeaderCompleteLevel", interface->transform());
    headerComplete->SetActive(false);
    GameObject* mask = GameObject::CreateUI("MaskBlock", interface->transform());
    // Added once its children exist, and given its references here because no scene file fills
    // them in.
    ui = interface->AddComponent<GameUIManager>();
    ui->ImageComplete = imageComplete;
    ui->HeaderCompleteLevel = headerComplete;
    ui->MaskBlock = mask->AddComponent<CanvasGroup>();

    GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    // A level counts as in progress, so the game manager starts none of its own.
    GameManager::Status = GameStatus::Continue;
    GameObject* game = GameObject::Create("GameManager");
    game->AddComponent<GameManager>()->RootTransform = game->transform();
    GameObject::Create("Start")->AddComponent<Play>();
}

BehaviourTest::~BehaviourTest() {
    // Runs before the members are destroyed: first the trace sink and the preferences let go of
    // this fixture, then the static game state is cleared.
    Trace::SetSink({});
    PlayerPrefs::Bind(nullptr);
    GameManager::ResetState();
    UserData::ResetState();
    SettingData::ResetState();
}

// Each touch helper converts a world position to the screen where it needs one and then steps one
// frame, so the press is handled before the next call. A drag is Press, one or more MoveTo and
// Release, and costs a frame for each.
void BehaviourTest::Press(Vector2 at) {
    input->source().Press(ScreenOf(at));
    world.StepFrames(1);
}

void BehaviourTest::MoveTo(Vector2 at) {
    input->source().Move(ScreenOf(at));
    world.StepFrames(1);
}

void BehaviourTest::Release() {
    input->source().Release();
    world.StepFrames(1);
}

// The box gets a collider but no rigid body, so it stays where it is put; contacts in these tests
// come from balls, which do have a body.
GameObject* BehaviourTest::MakeBox(const char* name, Vector2 at, Vector2 size, bool trigger,
                                   const char* tag) {
    GameObject* box = GameObject::Create(name);
    box->setTag(tag);
    box->transform()->setPosition({at.x, at.y, 0.0f});
    auto* collider = box->AddComponent<BoxCollider2D>();
    collider->setSize(size);
    collider->setIsTrigger(trigger);
    return box;
}

// With a radius of 0.25, a ball placed 0.2 off the centre of a 1 x 1 box reaches 0.45 and still
// lies wholly inside its half width of 0.5.
GameObject* BehaviourTest::MakeBall(const char* name, Vector2 at, const char* tag, float gravity) {
    GameObject* ball = GameObject::Create(name);
    ball->setTag(tag);
    ball->transform()->setPosition({at.x, at.y, 0.0f});
    ball->AddComponent<Rigidbody2D>()->setGravityScale(gravity);
    ball->AddComponent<CircleCollider2D>()->setRadius(0.25f);
    return ball;
}

// Counts over everything traced since the fixture was built, so a level won twice shows up as 2
// and not just as won.
int BehaviourTest::LevelsWon() const {
    int count = 0;
    for (const std::string& kind : trace) count += kind == "level_won" ? 1 : 0;
    return count;
}

// Asks the recording device by clip name, so two clips with the same name are counted together.
int BehaviourTest::SoundsPlayed(const char* clip) const {
    return device->CountEvents(AudioEventKind::Play, clip);
}

int BehaviourTest::SoundsStopped(const char* clip) const {
    return device->CountEvents(AudioEventKind::Stop, clip);
}

}  // namespace tug::testing
