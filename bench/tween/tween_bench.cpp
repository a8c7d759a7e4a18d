// Advancing many running tweens by one frame: the cost per tween, and that a frame allocates
// nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/tween/tween.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// Counting replacements of the global allocation functions; malloc and free pair up here, which
// the compiler cannot see once they are inlined into callers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tug {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// `count` float tweens long enough to stay running, half with an update callback.
void FloatTweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TweenManager tweens;
    TweenManager::Bind(&tweens);
    std::vector<float> values(count, 0.0f);
    int updates = 0;
    for (int i = 0; i < count; ++i) {
        float* v = &values[i];
        Tween t = DOTween::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0e6f)
                      .SetEase(state.range(1) != 0 ? static_cast<Ease>(i % 31) : Ease::OutQuad);
        if (i % 2 == 0) t.OnUpdate([&updates] { ++updates; });
    }
    tweens.Tick(kFrame, kFrame);  // joins the new tweens
    const long before = gAllocations.load();
    for (auto _ : state) {
        tweens.Tick(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["allocations/frame"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["ns/tween"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
    TweenManager::Bind(nullptr);
}
BENCHMARK(FloatTweens)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

/// `count` sequences of three tweens and a callback, the shape of the game's timed screens.
void Sequences(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TweenManager tweens;
    TweenManager::Bind(&tweens);
    std::vector<Vector3> values(count);
    for (int i = 0; i < count; ++i) {
        Vector3* v = &values[i];
        auto get = [v] { return *v; };
        auto set = [v](Vector3 x) { *v = x; };
        Sequence s = DOTween::Sequence();
        s.Append(DOTween::To(get, set, Vector3{1.0f, 1.0f, 1.0f}, 1.0e5f))
            .Join(DOTween::To(get, set, Vector3{2.0f, 1.0f, 0.0f}, 2.0e5f))
            .AppendInterval(1.0f)
            .Append(DOTween::To(get, set, Vector3::zero(), 1.0e5f))
            .AppendCallback([] {});
    }
    tweens.Tick(kFrame, kFrame);
    const long before = gAllocations.load();
    for (auto _ : state) {
        tweens.Tick(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["allocations/frame"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                           static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * count);
    TweenManager::Bind(nullptr);
}
BENCHMARK(Sequences)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tug
