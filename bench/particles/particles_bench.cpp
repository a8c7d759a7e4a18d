// 2,000 live particles stepped and drawn every frame through the null render backend: ageing,
// gravity, the trigger test against one collider, batching and the device's bookkeeping.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_system.h"

namespace tug {
namespace {

// Builds a world with a camera, one particle system and, on request, one trigger box, then times
// whole world frames. Everything is set up before the loop: the particles are emitted in a single
// burst, and two untimed frames run before measuring starts. The first argument sets the number of
// particles and the second switches the trigger on, so the two registered runs differ only in
// that. The counters are read after the loop and describe the final frame.
void BM_ParticlesStepAndDraw(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool withTrigger = state.range(1) != 0;
    Screen::SetSize(1080, 1920);
    // A fixed seed, set before emission, gives repeated runs the same random sequence to draw
    // from.
    Random::InitState(1);
    NullRenderDevice device(1080, 1920);
    World world(std::make_unique<FixedStepClock>(1.0 / 60.0));
    world.AddSystem<Physics2DSystem>();
    world.AddSystem<RenderSystem>(device);
    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0.0f, 0.0f, -10.0f});
    eye->AddComponent<Camera>();

    auto* ps = GameObject::Create("Fountain")->AddComponent<ParticleSystem>();
    // The cap equals the burst size, so the Emit(count) below fits exactly.
    ps->main.maxParticles = count;
    ps->main.startLifetime = 1.0e6f;  // every particle stays alive for the whole run
    ps->main.startSpeed = MinMaxCurve(0.5f, 2.0f);
    ps->main.startSize = MinMaxCurve(0.05f, 0.15f);
    ps->main.startColor = MinMaxGradient(Color{1, 0.8f, 0.2f, 1}, Color{1, 0.2f, 0.4f, 1});
    ps->main.gravityModifier = 0.01f;
    // With no steady emission the burst is the only source, which keeps the workload at count
    // particles.
    ps->emission.rateOverTime = 0.0f;
    ps->shape.shapeType = ParticleSystemShapeType::Circle;
    ps->shape.radius = 2.0f;
    ps->colorOverLifetime = {
        .enabled = true, .startColor = Color::white(), .endColor = Color{1, 1, 1, 0.5f}};
    if (withTrigger) {
        GameObject* goal = GameObject::Create("Goal");
        goal->transform()->setPosition({0.0f, 3.0f, 0.0f});
        auto* box = goal->AddComponent<BoxCollider2D>();
        box->setSize({2.0f, 1.0f});
        box->setIsTrigger(true);
        ps->trigger.enabled = true;
        ps->trigger.colliders = {box};
    }
    ps->Emit(count);
    world.RunFrames(2);  // warm up: buffers grown to size

    for (auto _ : state) {
        world.Frame();
        benchmark::DoNotOptimize(device.lastFrameStats());
    }
    state.counters["particles"] = ps->particleCount();
    state.counters["vertices"] = device.lastFrameStats().vertices;
    state.counters["drawCalls"] = device.lastFrameStats().drawCalls;
    // One item is one particle taken through one frame, so an iteration counts 2,000 items here.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParticlesStepAndDraw)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->ArgNames({"particles", "trigger"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tug
