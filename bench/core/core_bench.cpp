// Engine core costs: building a 200-object template, and one frame of 10,000 routines.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/core/world.h"

namespace tug {
namespace {

// Two timings share one component type whose fields are a number, a string, an object reference
// and a colour. The first generates JSON text, parses it once, then instantiates the parsed
// template in every iteration. The second parks endless routines on a single component and times
// whole world frames. In both, setup stays outside the measured loop and a World is constructed
// before any object is created.
class BenchPart : public Component {
  public:
    static void Reflect(TypeBuilder<BenchPart>& t) {
        t.field("speed", &BenchPart::speed)
            .field("label", &BenchPart::label)
            .field("target", &BenchPart::target)
            .field("tint", &BenchPart::tint);
    }
    float speed = 0.0f;
    std::string label;
    Ref<GameObject> target;
    Color tint;
};
TUG_COMPONENT(BenchPart, Component)

// A root with 19 groups of 10 leaves (200 objects); every leaf refers to its group.
std::string TwoHundredObjects() {
    std::string doc = R"({"name": "Level", "children": [)";
    for (int g = 0; g < 19; ++g) {
        if (g > 0) doc += ",";
        // The id written here is what the leaves' "ref" names: with g = 3 the group gets id "g3"
        // and its ten leaves target "g3".
        doc += R"({"name": "Group)" + std::to_string(g) + R"(", "id": "g)" + std::to_string(g) +
               R"(", "children": [)";
        for (int i = 0; i < 10; ++i) {
            if (i > 0) doc += ",";
            doc += R"({"name": "Leaf", "transform": {"position": [1, 2], "rotation": 30},
                       "components": [{"type": "BenchPart", "speed": 2.5, "label": "leaf",
                                       "tint": "#FF8800", "target": {"ref": "g)" +
                   std::to_string(g) + R"("}}]})";
        }
        doc += "]}";
    }
    return doc + "]}";
}

void BM_InstantiateTemplate200(benchmark::State& state) {
    World world(std::make_unique<FixedStepClock>());
    auto level = Template::Parse(TwoHundredObjects(), "bench");
    for (auto _ : state) {
        GameObject* root = Instantiate(*level);
        benchmark::DoNotOptimize(root);
        // Teardown is kept off the clock, but it has to happen in each pass or the world would
        // grow by one whole tree per iteration.
        state.PauseTiming();
        DestroyImmediate(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_InstantiateTemplate200);

Routine Forever() {
    // Never returns, so a routine is waiting again after each resume and the workload does not
    // shrink.
    for (;;) co_await NextFrame{};
}

void BM_ResumeRoutines10000(benchmark::State& state) {
    World world(std::make_unique<FixedStepClock>());
    auto* owner = GameObject::Create("Owner")->AddComponent<BenchPart>();
    for (int i = 0; i < 10000; ++i) owner->StartCoroutine(Forever());
    for (auto _ : state) world.Frame();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ResumeRoutines10000);

}  // namespace
}  // namespace tug
