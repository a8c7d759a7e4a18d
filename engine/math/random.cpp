/*
 * Draws all values from one shared 64-bit generator with a fixed starting seed, so a run that
 * makes the same calls in the same order repeats.
 */
#include "engine/math/random.h"

#include <random>

namespace tug::Random {
namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 engine{0x7f4a7c15u};
    return engine;
}
}  // namespace

void InitState(std::uint64_t seed) { Engine().seed(seed); }

int Range(int min, int maxExclusive) {
    // Returns without drawing, so the generator does not advance.
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(Engine());
}

float Range(float min, float max) {
    if (max <= min) return min;
    // Inclusive at both ends: draw on a fine integer grid.
    constexpr std::uint32_t kSteps = 1u << 24;
    // kSteps itself can be drawn, which makes max reachable.
    std::uniform_int_distribution<std::uint32_t> d(0, kSteps);
    return min + (max - min) * (static_cast<float>(d(Engine())) / static_cast<float>(kSteps));
}

float value() { return Range(0.0f, 1.0f); }

}  // namespace tug::Random
