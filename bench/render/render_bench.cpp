// 2,000 sprites (rounded rectangles) a frame through the null backend: tessellation, batching
// and the device's bookkeeping, without a GPU.
#include <benchmark/benchmark.h>

#include "engine/render/null_render_device.h"
#include "engine/render/shape_builder.h"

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

}  // namespace
}  // namespace tug
