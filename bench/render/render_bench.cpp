// 2,000 sprites (rounded rectangles) a frame through the null backend: tessellation, batching
// and the device's bookkeeping, without a GPU.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/shape_builder.h"
#include "engine/render/sprite_renderer.h"

namespace tug {
namespace {

void BM_RoundedRectSprites(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    NullRenderDevice device(1080, 1920);
    GeometryBatch batch;
    const Color32 colour{200, 80, 40, 255};
    for (auto _ : state) {
        device.BeginFrame(Color::black());
        batch.Clear();
        ShapeBuilder shapes(batch);
        for (int i = 0; i < sprites; ++i) {
            // Sprites of about 40 x 40 px spread over the screen, each turned a little.
            Vector2 at{static_cast<float>((i * 37) % 1080), static_cast<float>((i * 53) % 1920)};
            shapes.SetTransform(Affine2::TRS(at, static_cast<float>(i % 90), {40.0f, 40.0f}));
            shapes.RoundedRectangle({-0.5f, -0.5f, 1.0f, 1.0f}, 0.2f, colour);
        }
        device.DrawBatch(batch);
        device.EndFrame();
        benchmark::DoNotOptimize(device.lastFrameStats());
    }
    state.counters["vertices"] = device.lastFrameStats().vertices;
    state.counters["triangles"] = device.lastFrameStats().triangles;
    state.counters["drawCalls"] = device.lastFrameStats().drawCalls;
    state.SetItemsProcessed(state.iterations() * sprites);
}
BENCHMARK(BM_RoundedRectSprites)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same 2,000 rounded rectangles as SpriteRenderer components of a world: camera, culling,
// sorting, tessellation and submission by the render system, still on the null backend.
void BM_SpriteRendererComponents(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    Screen::SetSize(1080, 1920);
    NullRenderDevice device(1080, 1920);
    World world(std::make_unique<FixedStepClock>());
    RenderSystem system(device);
    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0.0f, 0.0f, -10.0f});
    eye->AddComponent<Camera>();
    auto shape = Sprite::Shape(SpriteShape::RoundedRectangle, 0.2f);
    for (int i = 0; i < sprites; ++i) {
        GameObject* object = GameObject::Create("Sprite " + std::to_string(i));
        // Spread over the 5.6 x 10 world units the camera sees, a few sorting orders.
        object->transform()->setPosition({static_cast<float>((i * 37) % 560) / 100.0f - 2.8f,
                                          static_cast<float>((i * 53) % 1000) / 100.0f - 5.0f,
                                          0.0f});
        object->transform()->setRotation(Quaternion::EulerZ(static_cast<float>(i % 90)));
        object->transform()->setLocalScale({0.2f, 0.2f, 1.0f});
        auto* renderer = object->AddComponent<SpriteRenderer>();
        renderer->sprite = shape;
        renderer->sortingOrder = i % 4;
    }
    for (auto _ : state) {
        system.RenderFrame();
        benchmark::DoNotOptimize(device.lastFrameStats());
    }
    state.counters["vertices"] = device.lastFrameStats().vertices;
    state.counters["triangles"] = device.lastFrameStats().triangles;
    state.counters["drawCalls"] = device.lastFrameStats().drawCalls;
    state.SetItemsProcessed(state.iterations() * sprites);
}
BENCHMARK(BM_SpriteRendererComponents)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tug
