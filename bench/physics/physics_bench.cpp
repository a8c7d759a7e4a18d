// Stepping cost of the engine's physics against raw Box2D, same scenes, same run.
//
// Each scene is stepped 600 times at 0.02 s three ways: on a plain b2World; on the engine's
// PhysicsScene2D (contact buffering, joint-break checks); and as GameObjects with Rigidbody2D
// and colliders in a World running 600 frames of one fixed step each (Transform sync in and
// out, message delivery). The summary at the end prints each engine way / raw per scene
// (fastest repetition of each); the goal is an overhead of at most 10 %.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/physics/scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody2d.h"

namespace tug::bench {
namespace {

using SceneFn = void (*)(const AddBody&);

/// Mean height of the dynamic bodies and how many are still awake: the same scene stepped
/// three ways must end the same, or the timings compare different work.
void ReportEnd(benchmark::State& state, b2World& world) {
    double height = 0.0;
    int dynamic = 0;
    int awake = 0;
    for (b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        height += b->GetPosition().y;
        ++dynamic;
        awake += b->IsAwake() ? 1 : 0;
    }
    state.counters["meanY"] = dynamic > 0 ? height / dynamic : 0.0;
    state.counters["awake"] = awake;
}

void RawBox2D(benchmark::State& state, SceneFn scene) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<b2World>(b2Vec2{0.0f, -9.81f});
        scene([&](const BodySpec& spec) {
            b2BodyDef def;
            b2FixtureDef fixture;
            b2PolygonShape box;
            b2CircleShape circle;
            Describe(spec, def, fixture, box, circle);
            world->CreateBody(&def)->CreateFixture(&fixture);
        });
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

void EngineScene(benchmark::State& state, SceneFn scene) {
    std::vector<ContactEvent2D> contacts;
    std::vector<JointBreakEvent2D> breaks;
    int owner = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto physics = std::make_unique<PhysicsScene2D>();
        scene([&](const BodySpec& spec) {
            b2BodyDef def;
            b2FixtureDef fixture;
            b2PolygonShape box;
            b2CircleShape circle;
            Describe(spec, def, fixture, box, circle);
            BodyHandle2D body = physics->CreateBody(def, {&owner});
            physics->CreateFixture(body, fixture, {&owner});
        });
        state.ResumeTiming();
        std::size_t events = 0;
        for (int i = 0; i < kSteps; ++i) {
            physics->Step(kStep);
            physics->TakeEvents(contacts, breaks);  // what the system does after every step
            events += contacts.size();
        }
        benchmark::DoNotOptimize(events);
        state.PauseTiming();
        ReportEnd(state, physics->world());
        physics.reset();
        state.ResumeTiming();
    }
}

void EngineComponents(benchmark::State& state, SceneFn scene) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(std::make_unique<FixedStepClock>(kStep));
        world->AddSystem<Physics2DSystem>();
        scene([&](const BodySpec& spec) {
            GameObject* go = GameObject::Create("body");
            go->transform()->setPosition({spec.x, spec.y});
            if (spec.dynamic) {
                auto* rb = go->AddComponent<Rigidbody2D>();
                rb->setUseAutoMass(true);  // mass from density, as on the raw side
                rb->setAngularDrag(0.0f);
            }
            Collider2D* collider = nullptr;
            if (spec.circle) {
                auto* c = go->AddComponent<CircleCollider2D>();
                c->setRadius(spec.radius);
                collider = c;
            } else {
                auto* b = go->AddComponent<BoxCollider2D>();
                b->setSize({2.0f * spec.halfWidth, 2.0f * spec.halfHeight});
                collider = b;
            }
            collider->setDensity(spec.density);
            collider->setFriction(spec.friction);
            collider->setBounciness(spec.restitution);
        });
        state.ResumeTiming();
        world->RunFrames(kSteps);  // one fixed step per frame
        Physics2DSystem* physics = world->GetSystem<Physics2DSystem>();
        benchmark::DoNotOptimize(physics->bodyCount());
        state.PauseTiming();
        ReportEnd(state, physics->scene().world());
        world.reset();
        state.ResumeTiming();
    }
}

#define TUG_PHYSICS_BENCH(Fn, Scene)    \
    BENCHMARK_CAPTURE(Fn, Scene, Scene) \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(3)                 \
        ->Repetitions(3)
#define TUG_PHYSICS_PAIR(Scene)            \
    TUG_PHYSICS_BENCH(RawBox2D, Scene);    \
    TUG_PHYSICS_BENCH(EngineScene, Scene); \
    TUG_PHYSICS_BENCH(EngineComponents, Scene);

TUG_PHYSICS_PAIR(Bodies500)
TUG_PHYSICS_PAIR(Pyramid820)
TUG_PHYSICS_PAIR(Pile1000)

/// Prints as usual and remembers each run's CPU time for the ratio summary.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            std::string kind = name.substr(0, slash);
            std::string scene = name.substr(slash + 1);
            auto at = scene.find('/');
            if (at != std::string::npos) scene = scene.substr(0, at);
            // The fastest repetition: the least disturbed by whatever else the machine runs.
            double& best = times_[scene][kind];
            double time = run.GetAdjustedCPUTime();
            if (best == 0.0 || time < best) best = time;
        }
    }
    void PrintRatios() const {
        std::printf("\nengine / raw Box2D (fastest repetition, CPU time; goal <= 1.10)\n");
        for (const auto& [scene, kinds] : times_) {
            auto raw = kinds.find("RawBox2D");
            if (raw == kinds.end() || raw->second <= 0.0) continue;
            for (const auto& [kind, time] : kinds) {
                if (kind == "RawBox2D") continue;
                std::printf("  %-12s %-16s %.3f\n", scene.c_str(), kind.c_str(),
                            time / raw->second);
            }
        }
    }

  private:
    std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace
}  // namespace tug::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tug::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
