// The CPU particle system in a headless world with the fixed-step clock (60 frames a second):
// emission over time and in bursts, lifetimes, playback, spaces, the trigger module, drawing and
// the data form.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/math/random.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_system.h"
#include "engine/testing/world_test.h"

namespace tug {
namespace {

class ParticleTest : public WorldTest {
  protected:
    // Types are registered before any template names them. The fixed seed makes the random speeds,
    // lifetimes and shape positions the same on each run, so a failure can be repeated.
    void SetUp() override {
        RegisterParticleTypes();
        Random::InitState(7);
    }

    /// A system that emits nothing by itself and whose particles live long and stand still.
    ParticleSystem* Quiet(const char* name = "ps") {
        // Tests change these settings after the component is added but before the first step, so
        // the first simulated frame already uses them. The lifetime of 100 s outlasts every test
        // that keeps it, so counts drop only where a test shortens it or clears.
        auto* ps = GameObject::Create(name)->AddComponent<ParticleSystem>();
        ps->emission.rateOverTime = 0.0f;
        ps->main.startLifetime = 100.0f;
        ps->main.startSpeed = 0.0f;
        ps->shape.enabled = false;
        return ps;
    }
};

// ---- emission ----

struct RateCase {
    const char* name;
    // Applied to the global clock, so it slows or stops the system unless the next field is set.
    float timeScale;
    // When true the system ages by real frame time and ignores the time scale.
    bool unscaled;
    // Also the growth expected in the next second, since the test wants exactly twice this after
    // two.
    int afterOneSecond;
};

class RateOverTime : public ParticleTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RateOverTime, EmitsItsRateEverySecondOfItsOwnTime) {
    const RateCase& c = GetParam();
    ParticleSystem* ps = Quiet();
    // Multiplied by the system's own elapsed time: at half speed one second of the world is 0.5 s
    // here, which gives 5 particles.
    ps->emission.rateOverTime = 10.0f;
    ps->main.useUnscaledTime = c.unscaled;
    Time::setTimeScale(c.timeScale);

    world.Step(1.0);
    EXPECT_EQ(ps->particleCount(), c.afterOneSecond);
    world.Step(1.0);
    EXPECT_EQ(ps->particleCount(), 2 * c.afterOneSecond);
}

// The name field becomes part of the test's name, so it must be unique and made only of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Clocks, RateOverTime,
                         ::testing::Values(RateCase{"GameTime", 1.0f, false, 10},
                                           RateCase{"HalfSpeed", 0.5f, false, 5},
                                           RateCase{"Paused", 0.0f, false, 0},
                                           RateCase{"UnscaledWhilePaused", 0.0f, true, 10}),
                         [](const auto& param) { return std::string(param.param.name); });

// The counts only grow because no particle dies within these 1.1 seconds, so each difference is
// exactly what the latest bursts added.
TEST_F(ParticleTest, BurstsFireAtTheirTimesInEveryLoop) {
    ParticleSystem* ps = Quiet();
    ps->main.duration = 1.0f;
    // The second burst fires three particles at 0.5 and three more at 0.6, so one loop adds 5 + 3
    // + 3 = 11.
    ps->emission.bursts = {{.time = 0.0f, .count = 5},
                           {.time = 0.5f, .count = 3, .cycleCount = 2, .repeatInterval = 0.1f}};

    world.StepFrames(1);
    EXPECT_EQ(ps->particleCount(), 5) << "a burst at 0 fires on the first frame";
    world.Step(0.4);  // t = 0.42
    EXPECT_EQ(ps->particleCount(), 5);
    world.Step(0.1);  // t = 0.52
    EXPECT_EQ(ps->particleCount(), 8);
    world.Step(0.1);  // t = 0.62
    EXPECT_EQ(ps->particleCount(), 11) << "second cycle of the repeating burst";
    world.Step(0.3);  // t = 0.92
    EXPECT_EQ(ps->particleCount(), 11);
    // t = 1.12 is 0.12 into the second loop, so only the burst at 0 has fired again: 11 + 5 = 16.
    world.Step(0.2);  // the second loop began at 1.0
    EXPECT_EQ(ps->particleCount(), 16);
}

// Emission and playback end at different times: emitting stops with the duration, while playing
// lasts until the last live particle is gone.
TEST_F(ParticleTest, NonLoopingSystemStopsEmittingAndEndsWhenItsParticlesDie) {
    ParticleSystem* ps = Quiet();
    ps->main.duration = 0.5f;
    ps->main.looping = false;
    ps->main.startLifetime = 1.0f;
    ps->emission.bursts = {{.time = 0.0f, .count = 4}};
    ps->emission.rateOverTime = 20.0f;

    // Past the duration of 0.5 but short of the lifetime of 1, so everything emitted is still
    // alive: 4 + 20 * 0.5 = 14.
    world.Step(0.55);
    EXPECT_EQ(ps->particleCount(), 14) << "the burst and half a second of the rate";
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "playing while its particles live";
    world.Step(0.4);  // the burst's particles are 0.93 s old
    EXPECT_EQ(ps->particleCount(), 14);
    // t = 1.55: the last particles were born by 0.5 and live for 1 s, so they are gone too and the
    // system counts as stopped.
    world.Step(0.6);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, StartDelayHoldsTheFirstLoopBack) {
    ParticleSystem* ps = Quiet();
    ps->main.startDelay = 0.5f;
    ps->emission.bursts = {{.time = 0.0f, .count = 2}};
    // The component was already playing before the delay was set, so it has to be restarted for
    // the new value to count.
    ps->Stop();
    ps->Play();  // the delay is read when the system starts
    // 0.45 s lies inside the delay and 0.55 s just beyond it. Even a burst at time 0 waits,
    // because loop time begins after the delay.
    world.Step(0.45);
    EXPECT_EQ(ps->particleCount(), 0);
    world.Step(0.1);
    EXPECT_EQ(ps->particleCount(), 2);
}

TEST_F(ParticleTest, MaxParticlesCapsEveryWayOfEmitting) {
    ParticleSystem* ps = Quiet();
    ps->main.maxParticles = 20;
    // A request above the cap is cut down to the room left, not refused: 50 asked, 20 made.
    ps->Emit(50);
    EXPECT_EQ(ps->particleCount(), 20);
    ps->emission.rateOverTime = 100.0f;
    // Half a second at 100 a second would add 50 more, but the system is already full.
    world.Step(0.5);
    EXPECT_EQ(ps->particleCount(), 20);
}

// ---- particles ----

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* ps = Quiet();
    ps->main.startLifetime = 1.0f;
    ps->Emit(4);
    world.Step(0.95);
    ASSERT_EQ(ps->particleCount(), 4);
    // 1 - 0.95 = 0.05 s is left. The tolerance of 0.02 allows about one frame, which is 1/60 s.
    EXPECT_NEAR(ps->particles()[0].remainingLifetime, 0.05f, 0.02f);
    world.Step(0.1);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, ParticlesMoveWithTheirSpeedAndFallWithGravity) {
    ParticleSystem* ps = Quiet();
    ps->main.startSpeed = 2.0f;
    ps->shape.enabled = true;
    ps->shape.shapeType = ParticleSystemShapeType::Cone;
    // With no angle and no radius the cone has one direction and one starting point, so the path
    // holds no randomness and can be worked out by hand.
    ps->shape.angle = 0.0f;
    ps->shape.radius = 0.0f;
    ps->shape.rotation = -90.0f;  // +y turned to +x
    ps->main.gravityModifier = 1.0f;
    ps->Emit(1);
    world.Step(1.0);
    const Particle& p = ps->particles()[0];
    // Two units a second for one second along x, with gravity leaving x alone. In y the fall is
    // 0.5 * 9.81 = 4.9, and the wider tolerance there covers the error of adding up 60 separate
    // steps.
    EXPECT_NEAR(p.position.x, 2.0f, 0.05f);
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.05f);
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.2f);
}

TEST_F(ParticleTest, ShapesPlaceParticlesInsideThemselves) {
    ParticleSystem* ps = Quiet();
    ps->shape.enabled = true;
    ps->shape.shapeType = ParticleSystemShapeType::Circle;
    ps->shape.radius = 0.5f;
    // Nothing is stepped between emitting and checking, so these are the starting positions the
    // shape picked. The small excess in the limits is for float rounding.
    ps->Emit(100);
    for (const Particle& p : ps->particles()) EXPECT_LE(p.position.magnitude(), 0.5001f);

    // Without this the loop below would also meet the circle's particles, which lie around the
    // origin and not around y = 3.
    ps->Clear();
    ps->shape.shapeType = ParticleSystemShapeType::Box;
    // Full sizes, not halves: x stays within 1 of the centre and y within 0.1 of the shape's own
    // offset.
    ps->shape.boxSize = {2.0f, 0.2f};
    ps->shape.position = {0.0f, 3.0f};
    ps->Emit(100);
    for (const Particle& p : ps->particles()) {
        EXPECT_LE(std::fabs(p.position.x), 1.0001f);
        EXPECT_NEAR(p.position.y, 3.0f, 0.1001f);
    }
}

TEST_F(ParticleTest, LocalParticlesFollowTheTransformAndWorldParticlesStay) {
    ParticleSystem* local = Quiet("local");
    ParticleSystem* inWorld = Quiet("world");
    inWorld->main.simulationSpace = ParticleSystemSimulationSpace::World;
    local->Emit(1);
    inWorld->Emit(1);
    // Both systems move after emitting. The local particle is stored relative to the transform, so
    // its world position becomes (3, 1), while the other was fixed in world space at birth and
    // stays at the origin.
    local->transform()->setPosition({3.0f, 1.0f, 0.0f});
    inWorld->transform()->setPosition({3.0f, 1.0f, 0.0f});
    world.StepFrames(1);
    EXPECT_EQ(local->WorldPosition(local->particles()[0]), (Vector2{3.0f, 1.0f}));
    EXPECT_EQ(inWorld->WorldPosition(inWorld->particles()[0]), (Vector2{0.0f, 0.0f}));
}

TEST_F(ParticleTest, ColourAndSizeFollowTheirTwoPointCurves) {
    ParticleSystem* ps = Quiet();
    ps->main.startLifetime = 1.0f;
    ps->main.startSize = 2.0f;
    ps->main.startColor = Color{1.0f, 1.0f, 1.0f, 1.0f};
    // Halfway through a one-second life red has gone from 1 to 0.5, blue from 0 to 0.5 and alpha
    // from 1 to 0.5. The size is 2 times a multiplier of 0.5, so 1.
    ps->colorOverLifetime = {.enabled = true, .startColor = {1, 0, 0, 1}, .endColor = {0, 0, 1, 0}};
    ps->sizeOverLifetime = {.enabled = true, .startMultiplier = 1.0f, .endMultiplier = 0.0f};
    ps->Emit(1);
    world.Step(0.5);
    const Particle& p = ps->particles()[0];
    const Color c = ps->CurrentColor(p);
    EXPECT_NEAR(c.r, 0.5f, 0.03f);
    EXPECT_NEAR(c.b, 0.5f, 0.03f);
    EXPECT_NEAR(c.a, 0.5f, 0.03f);
    EXPECT_NEAR(ps->CurrentSize(p), 1.0f, 0.05f);
}

TEST_F(ParticleTest, StartColourSetAtRunTimeColoursTheNextParticles) {
    ParticleSystem* ps = Quiet();
    ps->Emit(1);
    // The colour is copied into each particle as it is born, so this change reaches the second
    // particle and leaves the first one white.
    ps->main.startColor = Color{0.2f, 0.4f, 0.6f, 1.0f};
    ps->Emit(1);
    EXPECT_EQ(ps->particles()[0].startColor, Color::white());
    EXPECT_EQ(ps->particles()[1].startColor, (Color{0.2f, 0.4f, 0.6f, 1.0f}));
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameRun) {
    auto run = [this] {
        // Reseeded inside the lambda, so both runs begin at the same point of the random sequence
        // however much was drawn before.
        Random::InitState(99);
        auto* ps = GameObject::Create("fountain")->AddComponent<ParticleSystem>();
        ps->main.startSpeed = MinMaxCurve(1.0f, 4.0f);
        ps->main.startLifetime = MinMaxCurve(0.5f, 2.0f);
        ps->main.startColor = MinMaxGradient(Color::white(), Color{1, 0, 0, 1});
        ps->main.gravityModifier = 0.5f;
        ps->emission.rateOverTime = 40.0f;
        world.Step(1.5);
        std::vector<Vector2> positions;
        // Positions are copied out because the particles go away with their system.
        for (const Particle& p : ps->particles()) positions.push_back(p.position);
        // The extra frame lets the destruction take effect, so the first fountain is not still
        // emitting beside the second.
        Destroy(ps->gameObject());
        world.StepFrames(1);
        return positions;
    };
    const std::vector<Vector2> first = run();
    // About 40 * 1.5 = 60 particles are emitted and some have died by then. The check also stops
    // two empty runs from passing as equal.
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(run(), first);
}

// ---- playback ----

TEST_F(ParticleTest, PauseFreezesStopLetsParticlesFinishClearEmpties) {
    ParticleSystem* ps = Quiet();
    ps->main.startLifetime = 1.0f;
    ps->emission.rateOverTime = 10.0f;
    world.Step(0.5);
    // Read from the system instead of written as a number, since what matters is that it does not
    // change from here on.
    const int count = ps->particleCount();
    ps->Pause();
    world.Step(1.0);
    EXPECT_EQ(ps->particleCount(), count) << "paused: no emission and no ageing";
    EXPECT_TRUE(ps->isPaused());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    // The oldest particles have now lived 0.9 s of their 1 s, because the paused second did not
    // age them. Another 0.7 s outlasts even the youngest.
    world.Step(0.4);
    EXPECT_EQ(ps->particleCount(), count) << "stopped: the live ones keep living";
    world.Step(0.7);
    EXPECT_EQ(ps->particleCount(), 0);
    // Emit works on a stopped system too, which gives Clear something to remove.
    ps->Emit(3);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, DeactivationClearsAndActivationRestartsWhenPlayOnAwake) {
    ParticleSystem* ps = Quiet();
    ps->emission.bursts = {{.time = 0.0f, .count = 3}};
    world.StepFrames(2);
    ASSERT_EQ(ps->particleCount(), 3);
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    // The burst at time 0 fires again only if the loop clock went back to zero. Had it carried on
    // from before, no particles would appear.
    world.StepFrames(1);
    EXPECT_EQ(ps->particleCount(), 3) << "the loop started over, burst included";

    // The flag is looked at on each activation, so turning it off now keeps the next one from
    // starting playback.
    ps->main.playOnAwake = false;
    ps->gameObject()->SetActive(false);
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isStopped());
}

// ---- trigger ----

class ParticleTriggerTest : public ParticleTest {
  protected:
    void SetUp() override {
        ParticleTest::SetUp();
        // Added before the goal is built, so the collider has a physics world to be created in.
        world.AddSystem<Physics2DSystem>();
        GameObject* goal = GameObject::Create("goal");
        goal->transform()->setPosition({0.0f, 3.0f, 0.0f});
        box = goal->AddComponent<BoxCollider2D>();
        // Centred on y = 3 and one unit high, so it covers 2.5 to 3.5.
        box->setSize({2.0f, 1.0f});
        box->setIsTrigger(true);

        ps = Quiet();
        ps->main.startSpeed = 5.0f;  // straight up: reaches y = 2.5 after 0.5 s
        ps->shape.enabled = true;
        ps->shape.angle = 0.0f;
        ps->shape.radius = 0.0f;
        ps->trigger.enabled = true;
        ps->trigger.colliders = {box};
        // Sums the particles over all calls, so a test can tell one call with two particles from
        // two calls with one.
        ps->OnParticleTrigger.AddListener([this] {
            ++calls;
            entered += static_cast<int>(ps->triggerEnteredPositions().size());
        });
    }

    BoxCollider2D* box = nullptr;
    ParticleSystem* ps = nullptr;
    int calls = 0;
    int entered = 0;
};

TEST_F(ParticleTriggerTest, CallsBackOnceParticlesReachACollider) {
    ps->Emit(2);
    // At 5 units a second the particles are at y = 2.25, below the box. After another 0.1 s they
    // are at 2.75, inside it.
    world.Step(0.45);
    EXPECT_EQ(calls, 0);
    world.Step(0.1);
    EXPECT_EQ(calls, 1) << "both particles entered in the same frame: one call";
    EXPECT_EQ(entered, 2);
    for (Vector2 at : ps->triggerEnteredPositions()) EXPECT_TRUE(box->OverlapPoint(at));
    world.Step(0.1);
    EXPECT_EQ(calls, 1) << "staying inside is not entering again";
}

TEST_F(ParticleTriggerTest, ListenerCanSwitchTheTriggerOffToFireOnce) {
    // Runs in the same call as the fixture's listener, so that first call is still counted.
    // Particles would go on arriving for about 1.5 s after it, so a switch that was ignored would
    // push the count above one.
    ps->OnParticleTrigger.AddListener([this] { ps->trigger.enabled = false; });
    ps->emission.rateOverTime = 30.0f;
    ps->main.startLifetime = 2.0f;
    world.Step(2.0);
    EXPECT_EQ(calls, 1);
}

struct DisabledCase {
    const char* name;
    // A plain function pointer, so the lambdas listed below cannot capture; they get the system
    // and the collider as arguments.
    void (*disable)(ParticleSystem&, BoxCollider2D&);
};

class TriggerOff : public ParticleTriggerTest,
                   public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(TriggerOff, NoCallbacks) {
    GetParam().disable(*ps, *box);
    ps->Emit(3);
    // In one second the particles climb to y = 5, right through the goal, so silence here comes
    // from the switched-off part and not from a miss.
    world.Step(1.0);
    EXPECT_EQ(calls, 0);
}

// The destroyed collider stays listed in the module, so this case also requires the system to cope
// with an entry whose target is gone.
INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerOff,
    ::testing::Values(
        DisabledCase{"ModuleDisabled",
                     [](ParticleSystem& p, BoxCollider2D&) { p.trigger.enabled = false; }},
        DisabledCase{"ColliderDisabled",
                     [](ParticleSystem&, BoxCollider2D& b) { b.setEnabled(false); }},
        DisabledCase{"ColliderDestroyed",
                     [](ParticleSystem&, BoxCollider2D& b) { DestroyImmediate(b.gameObject()); }},
        DisabledCase{"NotListed",
                     [](ParticleSystem& p, BoxCollider2D&) { p.trigger.colliders.clear(); }}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- drawing ----

class ParticleDrawTest : public ParticleTest {
  protected:
    void SetUp() override {
        ParticleTest::SetUp();
        // Kept equal to the device's size, so screen and render target agree.
        Screen::SetSize(540, 960);
        world.AddSystem<RenderSystem>(device);
        GameObject* eye = GameObject::Create("Main Camera");
        eye->setTag("MainCamera");
        // Ten units back along z, so the particles at z = 0 lie in front of the camera.
        eye->transform()->setPosition({0.0f, 0.0f, -10.0f});
        eye->AddComponent<Camera>();
    }
    NullRenderDevice device{540, 960};
};

TEST_F(ParticleDrawTest, OneSystemIsOneBatch) {
    ParticleSystem* ps = Quiet();
    ps->renderMode = ParticleSystemRenderMode::Quad;
    ps->main.startSize = 0.1f;
    ps->Emit(300);
    world.StepFrames(1);
    EXPECT_EQ(device.lastFrameStats().drawCalls, 1);
    // A quad is four vertices and two triangles. Sharing one draw call among 300 of them is the
    // point of the test, so the count must not grow with the particles.
    EXPECT_EQ(device.lastFrameStats().vertices, 300 * 4);
    EXPECT_EQ(device.lastFrameStats().triangles, 300 * 2);

    ps->renderMode = ParticleSystemRenderMode::Circle;
    world.StepFrames(1);
    EXPECT_EQ(device.lastFrameStats().drawCalls, 1);
    EXPECT_GE(device.lastFrameStats().triangles, 300 * 6) << "at least six segments each";
}

TEST_F(ParticleDrawTest, InvisibleParticlesAreNotDrawn) {
    ParticleSystem* ps = Quiet();
    ps->main.startColor = Color::clear();
    ps->Emit(10);
    world.StepFrames(1);
    // Zero vertices means that fully transparent particles are dropped before any geometry is
    // built.
    EXPECT_EQ(device.lastFrameStats().vertices, 0);
}

// ---- data ----

TEST_F(ParticleTest, ModulesAreReadFromData) {
    // The template below also names a collider type, and that one is not among the particle types
    // registered by the fixture.
    RegisterPhysicsTypes();
    auto t = Template::Parse(R"({
      "name": "Sparks",
      "components": [{
        "type": "ParticleSystem",
        "sortingOrder": 4,
        "renderMode": "Quad",
        "main": {"duration": 2, "looping": false, "startLifetime": [0.5, 1],
                 "startColor": ["#FF0000", "#00FF00"], "simulationSpace": "World",
                 "maxParticles": 64, "playOnAwake": false},
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0.25, "count": 12}]},
        "shape": {"shapeType": "Circle", "radius": 0.3},
        "colorOverLifetime": {"enabled": true, "endColor": [1, 1, 1, 0]},
        "trigger": {"enabled": true, "colliders": [{"path": "Goal"}]}
      }],
      "children": [{"name": "Goal", "components": [{"type": "CircleCollider2D"}]}]
    })",
                             "sparks");
    GameObject* object = Instantiate(*t);
    auto* ps = object->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->sortingOrder, 4);
    EXPECT_EQ(ps->renderMode, ParticleSystemRenderMode::Quad);
    EXPECT_FALSE(ps->main.looping);
    // Two numbers in the data become a range between them, just as two colours become a two-colour
    // gradient.
    EXPECT_EQ(ps->main.startLifetime, MinMaxCurve(0.5f, 1.0f));
    EXPECT_EQ(ps->main.startColor.mode, MinMaxGradient::Mode::TwoColors);
    EXPECT_EQ(ps->main.simulationSpeed, 1.0f) << "unlisted fields keep their defaults";
    EXPECT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Circle);
    EXPECT_EQ(ps->trigger.GetCollider(0),
              object->transform()->Find("Goal")->GetComponent<Collider2D>());
    EXPECT_TRUE(ps->isStopped()) << "playOnAwake false";

    // A clone's trigger lists the clone's own collider.
    GameObject* copy = Instantiate(object);
    EXPECT_EQ(copy->GetComponent<ParticleSystem>()->trigger.GetCollider(0),
              copy->transform()->Find("Goal")->GetComponent<Collider2D>());
}

TEST_F(ParticleTest, BadModuleDataNamesThePlace) {
    try {
        Template::Parse(R"({"components": [{"type": "ParticleSystem", "main": {"lifetime": 2}}]})",
                        "bad");
        // Reached only when parsing did not throw. GoogleTest's FAIL records a failure and
        // returns, so the handler below is not entered by it.
        FAIL() << "an unknown module field must stop the load";
    } catch (const ContentError& e) {
        // The place is a path through the JSON down to the offending key, with list entries given
        // by index, so an author can find it in a long template.
        EXPECT_EQ(e.where(), "/components/0/main/lifetime");
        EXPECT_NE(e.problem().find("unknown field 'lifetime' in main"), std::string::npos);
    }
}

}  // namespace
}  // namespace tug
