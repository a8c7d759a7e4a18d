// Stepping cost of the engine's physics against raw Box2D, same scenes, same run.
//
// Each scene is stepped 600 times at 0.02 s: once on a plain b2World, once through the engine's
// PhysicsScene2D (contact buffering, joint-break checks). The summary at the end prints the
// ratio engine / raw per scene (fastest repetition of each); the goal is an overhead of at
// most 10 %.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/physics/scenes.h"
#include "engine/physics/physics_scene.h"

namespace tug::bench {
namespace {

using SceneFn = void (*)(const AddBody&);

void RawBox2D(benchmark::State& state, SceneFn scene) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<b2World>(b2Vec2{0.0f, -9.81f});
        scene([&](const BodySpec& spec) {
            b2Body* body = world->CreateBody(&spec.body);
            body->CreateFixture(&spec.fixture);
        });
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            world->Step(kStep, PhysicsScene2D::kVelocityIterations,
                        PhysicsScene2D::kPositionIterations);
        }
        benchmark::DoNotOptimize(world->GetContactCount());
        state.PauseTiming();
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
            BodyHandle2D body = physics->CreateBody(spec.body, {&owner});
            physics->CreateFixture(body, spec.fixture, {&owner});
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
        physics.reset();
        state.ResumeTiming();
    }
}

#define TUG_PHYSICS_BENCH(Fn, Scene)    \
    BENCHMARK_CAPTURE(Fn, Scene, Scene) \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(3)                 \
        ->Repetitions(3)
#define TUG_PHYSICS_PAIR(Scene)         \
    TUG_PHYSICS_BENCH(RawBox2D, Scene); \
    TUG_PHYSICS_BENCH(EngineScene, Scene);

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
