// The heaviest water level: N drops poured as one block into a glass, stepped for 10 s of fixed
// steps through the engine (WaterEmitter drops as GameObjects with Rigidbody2D and
// CircleCollider2D) and, in the same run, as the same drops on a raw b2World.
//
//   RawWater/N     500 steps of 0.02 s on a plain b2World
//   EngineWater/N  500 frames of one 0.02 s fixed step each (physics sync, messages, the
//                  emitter's per-frame work), no rendering
//   FrameWater/N   10 s of 60 Hz frames with the render system on the null backend (a phone's
//                  1080 x 1920, camera size 5.5): every frame timed, p95 and mean reported
//
// The summary at the end prints EngineWater / RawWater per N (fastest repetition; goal <= 1.10)
// and each FrameWater p95 (best repetition) against 35 % of the 16.7 ms frame, and marks the
// drop count chosen for the heaviest level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_system.h"
#include "engine/water/water_emitter.h"

#include "bench/common/ratio_reporter.h"
#include "bench/common/world_counters.h"

namespace tug::bench {
namespace {

constexpr float kStep = 0.02f;
constexpr int kSteps = 500;   // 10 s
constexpr int kFrames = 600;  // 10 s at 60 Hz

struct Box {
    float x, y, halfWidth, halfHeight;
};
/// The glass: 3 m inside, walls 3.6 m high, the floor's top at y = 0.
constexpr Box kGlass[] = {
    {0.0f, -0.1f, 1.7f, 0.1f},
    {-1.6f, 1.8f, 0.1f, 1.8f},
    {1.6f, 1.8f, 0.1f, 1.8f},
};

/// Sets the emitter up as the level would: a block of N drops poured over the glass.
void ConfigureEmitter(WaterEmitter& emitter, int drops) {
    emitter.dropCount = drops;
    emitter.emissionRate = 0.0f;  // all at once: the heaviest moment of the level
    emitter.nozzleWidth = 2.9f;
    emitter.initialVelocity = {0.0f, -0.5f};
}

void BuildGlass(World& world) {
    (void)world;
    for (const Box& b : kGlass) {
        GameObject* wall = GameObject::Create("Glass");
        wall->transform()->setPosition({b.x, b.y, 0.0f});
        wall->AddComponent<BoxCollider2D>()->setSize({2.0f * b.halfWidth, 2.0f * b.halfHeight});
    }
}

WaterEmitter* Pour(int drops) {
    GameObject* spout = GameObject::Create("Spout");
    spout->transform()->setPosition({0.0f, 0.3f, 0.0f});
    auto* emitter = spout->AddComponent<WaterEmitter>();
    ConfigureEmitter(*emitter, drops);
    emitter->Emit();
    return emitter;
}

struct DropStart {
    Vector2 position;
    Vector2 velocity;
};

/// Where the emitter puts N drops, so the raw side starts from the very same state.
const std::vector<DropStart>& StartOf(int drops) {
    static std::map<int, std::vector<DropStart>> cache;
    auto it = cache.find(drops);
    if (it != cache.end()) return it->second;
    World world(std::make_unique<FixedStepClock>(kStep));
    world.AddSystem<Physics2DSystem>();
    WaterEmitter* emitter = Pour(drops);
    std::vector<DropStart>& out = cache[drops];
    for (int i = 0; i < emitter->poolSize(); ++i) {
        GameObject* drop = emitter->pool()->DropObject(i);
        if (!drop->GetComponent<WaterDrop>()->isLive()) continue;
        auto* body = drop->GetComponent<Rigidbody2D>();
        out.push_back({body->position(), body->velocity()});
    }
    return out;
}

void ReportEnd(benchmark::State& state, b2World& world) {
    ReportWorldEnd(state, world, "drops");
}

void RawWater(benchmark::State& state) {
    const int drops = static_cast<int>(state.range(0));
    const std::vector<DropStart>& start = StartOf(drops);
    WaterEmitter defaults;  // the drop settings the engine side uses
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<b2World>(b2Vec2{0.0f, -9.81f});
        for (const Box& b : kGlass) {
            b2BodyDef def;
            def.position = {b.x, b.y};
            // The corners in the order the engine's box collider hands them to Box2D.
            const b2Vec2 corners[4] = {{-b.halfWidth, -b.halfHeight},
                                       {b.halfWidth, -b.halfHeight},
                                       {b.halfWidth, b.halfHeight},
                                       {-b.halfWidth, b.halfHeight}};
            b2PolygonShape box;
            box.Set(corners, 4);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.friction = 0.4f;
            world->CreateBody(&def)->CreateFixture(&fixture);
        }
        for (const DropStart& s : start) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = ToB2(s.position);
            def.linearVelocity = ToB2(s.velocity);
            def.linearDamping = defaults.linearDrag;
            def.angularDamping = 0.0f;
            def.gravityScale = defaults.gravityScale;
            def.fixedRotation = true;
            b2CircleShape circle;
            circle.m_radius = defaults.dropRadius;
            b2FixtureDef fixture;
            fixture.shape = &circle;
            fixture.density = defaults.density;
            fixture.friction = defaults.friction;
            fixture.restitution = defaults.bounciness;
            world->CreateBody(&def)->CreateFixture(&fixture);
        }
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            world->Step(kStep, PhysicsScene2D::kVelocityIterations,
                        PhysicsScene2D::kPositionIterations);
        }
        benchmark::DoNotOptimize(world->GetContactCount());
        state.PauseTiming();
        ReportEnd(state, *world);
        world.reset();
        state.ResumeTiming();
    }
}

void EngineWater(benchmark::State& state) {
    const int drops = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Random::InitState(1);
        auto world = std::make_unique<World>(std::make_unique<FixedStepClock>(kStep));
        world->AddSystem<Physics2DSystem>();
        BuildGlass(*world);
        Pour(drops);
        state.ResumeTiming();
        world->RunFrames(kSteps);  // one fixed step per frame
        state.PauseTiming();
        ReportEnd(state, world->GetSystem<Physics2DSystem>()->scene().world());
        world.reset();
        state.ResumeTiming();
    }
}

void FrameWater(benchmark::State& state) {
    const int drops = static_cast<int>(state.range(0));
    std::vector<double> frames;
    frames.reserve(kFrames);
    double worstP95 = 0.0;
    double meanSum = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Random::InitState(1);
        Screen::SetSize(1080, 1920);
        NullRenderDevice device(1080, 1920);
        auto world = std::make_unique<World>(std::make_unique<FixedStepClock>(1.0 / 60.0));
        world->AddSystem<Physics2DSystem>();
        world->AddSystem<RenderSystem>(device);
        GameObject* eye = GameObject::Create("Main Camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({0.0f, 1.5f, -10.0f});
        eye->AddComponent<Camera>()->orthographicSize = 5.5f;
        BuildGlass(*world);
        Pour(drops);
        frames.clear();
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            world->Frame();
            const auto end = std::chrono::steady_clock::now();
            frames.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        }
        state.PauseTiming();
        double sum = 0.0;
        for (double f : frames) sum += f;
        std::sort(frames.begin(), frames.end());
        worstP95 = std::max(worstP95, frames[frames.size() * 95 / 100]);
        meanSum += sum / static_cast<double>(frames.size());
        ++runs;
        state.counters["triangles"] = device.lastFrameStats().triangles;
        world.reset();
        state.ResumeTiming();
    }
    state.counters["p95_ms"] = worstP95;
    state.counters["mean_ms"] = runs > 0 ? meanSum / runs : 0.0;
}

/// The drops of the heaviest water level (two emitters of WaterEmitter's default 250 drops):
/// the largest count for which both goals hold on this machine.
constexpr int kChosenDrops = 500;

#define TUG_WATER_BENCH(Fn)             \
    BENCHMARK(Fn)                       \
        ->Arg(300)                      \
        ->Arg(400)                      \
        ->Arg(kChosenDrops)             \
        ->Arg(600)                      \
        ->Arg(700)                      \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(2)                 \
        ->Repetitions(4)
TUG_WATER_BENCH(RawWater);
TUG_WATER_BENCH(EngineWater);
TUG_WATER_BENCH(FrameWater);

}  // namespace
}  // namespace tug::bench

int main(int argc, char** argv) {
    return tug::bench::RunWithRatioReport(argc, argv,
                                          {"EngineWater", "RawWater", "FrameWater", "engine/raw",
                                           tug::bench::kChosenDrops, "the chosen count"});
}
