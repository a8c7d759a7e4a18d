#pragma once
// The engine's shared random source; seeded by --seed for repeatable runs.
#include <cstdint>

namespace tug {

namespace Random {
/// Reseeds the shared generator.
void InitState(std::uint64_t seed);
/// A whole number from `min` (inclusive) to `maxExclusive` (exclusive); `min` when the range is
/// empty.
int Range(int min, int maxExclusive);
/// A float from `min` to `max`, both inclusive.
float Range(float min, float max);
/// A float in [0, 1].
float value();
}  // namespace Random

}  // namespace tug
