#pragma once
// Counters that show two sides of a physics comparison did the same work: how many dynamic bodies
// are in play (under `countName`), how many are awake, and how high they sit on average.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

namespace tug::bench {

inline void ReportWorldEnd(benchmark::State& state, b2World& world, const char* countName) {
    double height = 0.0;
    int dynamic = 0;
    int awake = 0;
    for (b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody || !b->IsEnabled()) continue;
        height += b->GetPosition().y;
        ++dynamic;
        awake += b->IsAwake() ? 1 : 0;
    }
    state.counters[countName] = dynamic;
    state.counters["meanY"] = dynamic > 0 ? height / dynamic : 0.0;
    state.counters["awake"] = awake;
}

}  // namespace tug::bench
