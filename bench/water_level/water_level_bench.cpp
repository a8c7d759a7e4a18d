// The heaviest water level of the game ("Weigh it down", content/levels/level_18), loaded from its
// template and played to its heaviest moment: the roof taken off and the tap's whole pool of
// drops out, piled in the bucket and on the floor. The drops and the balance are then put into a
// fresh copy of the level in that same state, and 10 s of it are run three ways:
//
//   LevelPhysics/N  500 fixed steps of 0.02 s through the engine's physics (Transform sync,
//                   the Box2D step, poses written back, contact messages)
//   RawPhysics/N    the same bodies, shapes and hinge copied into a plain b2World, 500 steps
//   LevelFrame/N    600 frames at 60 Hz of the whole level (input, scripts, physics, particles,
//                   tweens, the null renderer at a phone's 1080 x 1920): each frame timed
//
// Both physics sides start without history (no cached contacts, no grown bounding boxes), so
// they do the same work; the counters (bodies, awake, mean height) show it. N is the tap's pool
// (the level ships with 500). The drain is taken out and the goal's trigger switched off, so all
// N drops stay in play and the level never ends during the run. The summary prints
// LevelPhysics / RawPhysics per N (fastest repetition; goal <= 1.10) and the best LevelFrame p95
// against 35 % of a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_types.h"
#include "engine/audio/audio_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/math/random.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_device.h"
#include "engine/render/register_render_types.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_system.h"
#include "engine/water/water_emitter.h"
#include "engine/water/water_pool.h"
#include "game/game_types.h"
#include "mechanics/behaviours/behaviour_types.h"
#include "mechanics/detect/detect_types.h"
#include "mechanics/drag/drag_types.h"
#include "mechanics/fitting/fitting_types.h"
#include "mechanics/water/water_spawner.h"

#include "bench/common/ratio_reporter.h"
#include "bench/common/world_counters.h"

namespace tug::bench {
namespace {

constexpr float kStep = 0.02f;
constexpr int kSteps = 500;   // 10 s of fixed steps
constexpr int kFrames = 600;  // 10 s at 60 Hz
constexpr double kFrameRate = 60.0;
/// The level's own pool, and the goals.
constexpr int kShippedDrops = 500;

void RegisterTypes() {
    static const bool done = [] {
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterParticleTypes();
        RegisterGameTypes();
        RegisterDetectTypes();
        RegisterMechanicsDragTypes();
        RegisterFittingTypes();
        RegisterWaterSpawnerTypes();
        RegisterSoundTypes();
        RegisterBehaviourTypes();
        return true;
    }();
    (void)done;
}

/// The level in a world of its own.
struct Level {
    std::unique_ptr<World> world;
    NullRenderDevice device{1080, 1920};
    WaterEmitter* tap = nullptr;
    Rigidbody2D* beam = nullptr;
};

/// The level with a tap pool of `drops`, in play: the start screen gone, the roof and the drain
/// taken out, the goal's trigger off. With `pour` the tap pours as the level does; without, it
/// waits.
std::unique_ptr<Level> Build(int drops, bool render, bool pour) {
    RegisterTypes();
    Random::InitState(1);
    Screen::SetSize(1080, 1920);
    auto level = std::make_unique<Level>();
    level->world = std::make_unique<World>(std::make_unique<FixedStepClock>(1.0 / kFrameRate));
    World& world = *level->world;
    // Another copy of the content (the level as it stood at some commit) for comparing builds.
    if (const char* content = std::getenv("TUG_BENCH_CONTENT")) world.SetContentRoot(content);
    InstallAudioAssetLoaders(world.contentRoot());
    world.AddSystem<InputSystem>();
    world.AddSystem<Physics2DSystem>();
    world.AddSystem<TweenSystem>();
    if (render) world.AddSystem<RenderSystem>(level->device);
    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0.0f, 0.0f, -10.0f});
    eye->AddComponent<Camera>()->orthographicSize = 5.0f;

    // Built under a switched-off holder so nothing wakes before the level is set up.
    GameObject* holder = GameObject::Create("Level Root");
    holder->SetActive(false);
    GameObject* root = Instantiate(*Template::Load("levels/level_18"), holder->transform());
    Transform* field = root->transform()->Find("Gameplay");
    root->transform()->Find("StartScreen")->gameObject()->SetActive(false);
    field->gameObject()->SetActive(true);
    DestroyImmediate(field->Find("Roof")->gameObject());
    DestroyImmediate(field->Find("Drain")->gameObject());
    field->Find("Sparkles")->GetComponent<ParticleSystem>()->trigger.enabled = false;
    Transform* tap = field->Find("Tap");
    level->tap = tap->GetComponent<WaterEmitter>();
    level->tap->dropCount = drops;
    tap->GetComponent<WaterSpawner>()->PlayOnAwake = pour;
    level->beam = field->Find("Beam")->GetComponent<Rigidbody2D>();
    holder->SetActive(true);
    return level;
}

/// The heaviest moment of the level: where the drops and the balance are once the whole pool
/// has poured and had 2 s to land.
struct Snapshot {
    std::vector<std::pair<Vector2, Vector2>> drops;  // position, velocity
    float beamRotation = 0.0f;
};

const Snapshot& HeaviestMoment(int drops) {
    static std::map<int, Snapshot> cache;
    if (auto it = cache.find(drops); it != cache.end()) return it->second;
    std::unique_ptr<Level> level = Build(drops, false, true);
    const float pour = static_cast<float>(drops) / level->tap->emissionRate;
    level->world->RunFrames(static_cast<int>((pour + 2.0f) * kFrameRate));
    Snapshot& out = cache[drops];
    WaterPool* pool = level->tap->pool();
    for (int i = 0; i < pool->size(); ++i) {
        if (!pool->IsLive(i)) continue;
        auto* body = pool->DropObject(i)->GetComponent<Rigidbody2D>();
        out.drops.push_back({body->position(), body->velocity()});
    }
    out.beamRotation = level->beam->rotation();
    return out;
}

/// A fresh level put into its heaviest moment, so that the engine and the raw copy start from
/// the same state with no history (no cached contacts, no grown bounding boxes).
std::unique_ptr<Level> AtHeaviestMoment(int drops, bool render) {
    const Snapshot& at = HeaviestMoment(drops);
    std::unique_ptr<Level> level = Build(drops, render, false);
    for (const auto& [position, velocity] : at.drops) level->tap->EmitAt(position, velocity);
    level->beam->setRotation(at.beamRotation);
    return level;
}

void ReportEnd(benchmark::State& state, b2World& world) {
    ReportWorldEnd(state, world, "bodies");
}

/// A plain b2World holding what `source` simulates: every enabled body with its state and
/// fixtures, and the revolute joints (the balance's hinge). Returns null when `source` has a
/// joint of another kind, since the copy would then do less work.
std::unique_ptr<b2World> CopyOf(b2World& source) {
    auto copy = std::make_unique<b2World>(source.GetGravity());
    std::map<const b2Body*, b2Body*> bodies;
    for (b2Body* b = source.GetBodyList(); b != nullptr; b = b->GetNext()) {
        if (!b->IsEnabled()) continue;
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.gravityScale = b->GetGravityScale();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.awake = b->IsAwake();
        def.allowSleep = b->IsSleepingAllowed();
        b2Body* made = copy->CreateBody(&def);
        for (b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            b2FixtureDef fixture;
            fixture.shape = f->GetShape();
            fixture.density = f->GetDensity();
            fixture.friction = f->GetFriction();
            fixture.restitution = f->GetRestitution();
            fixture.isSensor = f->IsSensor();
            fixture.filter = f->GetFilterData();
            made->CreateFixture(&fixture);
        }
        b2MassData mass;
        b->GetMassData(&mass);
        made->SetMassData(&mass);
        bodies[b] = made;
    }
    for (b2Joint* j = source.GetJointList(); j != nullptr; j = j->GetNext()) {
        if (j->GetType() != e_revoluteJoint) return nullptr;
        auto* hinge = static_cast<b2RevoluteJoint*>(j);
        b2RevoluteJointDef def;
        def.bodyA = bodies.at(hinge->GetBodyA());
        def.bodyB = bodies.at(hinge->GetBodyB());
        def.localAnchorA = hinge->GetLocalAnchorA();
        def.localAnchorB = hinge->GetLocalAnchorB();
        def.referenceAngle = hinge->GetReferenceAngle();
        def.enableLimit = hinge->IsLimitEnabled();
        def.lowerAngle = hinge->GetLowerLimit();
        def.upperAngle = hinge->GetUpperLimit();
        def.enableMotor = hinge->IsMotorEnabled();
        def.collideConnected = hinge->GetCollideConnected();
        copy->CreateJoint(&def);
    }
    return copy;
}

#define TUG_WATER_LEVEL_BENCH(Fn)       \
    BENCHMARK(Fn)                       \
        ->Arg(400)                      \
        ->Arg(kShippedDrops)            \
        ->Arg(600)                      \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(1)                 \
        ->Repetitions(3)
void LevelPhysics(benchmark::State& state) {
    const int drops = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Level> level = AtHeaviestMoment(drops, false);
        Physics2DSystem* physics = level->world->GetSystem<Physics2DSystem>();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) physics->Simulate(kStep);
        state.PauseTiming();
        ReportEnd(state, physics->scene().world());
        level.reset();
        state.ResumeTiming();
    }
}

void RawPhysics(benchmark::State& state) {
    const int drops = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Level> level = AtHeaviestMoment(drops, false);
        std::unique_ptr<b2World> raw =
            CopyOf(level->world->GetSystem<Physics2DSystem>()->scene().world());
        level.reset();
        if (!raw) {
            state.SkipWithError("the level has a joint the copy does not make");
            break;
        }
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            raw->Step(kStep, PhysicsScene2D::kVelocityIterations,
                      PhysicsScene2D::kPositionIterations);
        }
        benchmark::DoNotOptimize(raw->GetContactCount());
        state.PauseTiming();
        ReportEnd(state, *raw);
        raw.reset();
        state.ResumeTiming();
    }
}

void LevelFrame(benchmark::State& state) {
    const int drops = static_cast<int>(state.range(0));
    std::vector<double> frames;
    frames.reserve(kFrames);
    double bestP95 = 0.0;
    double meanSum = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Level> level = AtHeaviestMoment(drops, true);
        frames.clear();
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            level->world->Frame();
            const auto end = std::chrono::steady_clock::now();
            frames.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        }
        state.PauseTiming();
        double sum = 0.0;
        for (double f : frames) sum += f;
        std::sort(frames.begin(), frames.end());
        const double p95 = frames[frames.size() * 95 / 100];
        bestP95 = bestP95 == 0.0 ? p95 : std::min(bestP95, p95);
        meanSum += sum / static_cast<double>(frames.size());
        ++runs;
        state.counters["live"] = level->tap->aliveCount();
        state.counters["triangles"] = level->device.lastFrameStats().triangles;
        level.reset();
        state.ResumeTiming();
    }
    state.counters["p95_ms"] = bestP95;
    state.counters["mean_ms"] = runs > 0 ? meanSum / runs : 0.0;
}

TUG_WATER_LEVEL_BENCH(LevelPhysics);
TUG_WATER_LEVEL_BENCH(RawPhysics);
TUG_WATER_LEVEL_BENCH(LevelFrame);

}  // namespace
}  // namespace tug::bench

int main(int argc, char** argv) {
    return tug::bench::RunWithRatioReport(
        argc, argv,
        {"LevelPhysics", "RawPhysics", "LevelFrame", "level/raw", tug::bench::kShippedDrops,
         "the level as shipped", true});
}
