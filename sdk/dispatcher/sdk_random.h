#pragma once
// Seeds for the stand-in services. One value (SdkSeed, set from --seed) seeds every service; each
// service draws from its own generator, derived from that value and the service's name, so one
// service's draws never shift another's.
#include <cstdint>
#include <string_view>

namespace tug {

class SdkSeed {
  public:
    static constexpr std::uint64_t kDefault = 1;
    /// The value every service generator is derived from (kDefault until set).
    static std::uint64_t Get();
    /// Takes effect for services created (or reseeded) afterwards.
    static void Set(std::uint64_t seed);
    /// The seed of the generator named `stream` ("mediation", "consent"...).
    static std::uint64_t For(std::string_view stream);
};

/// A small, fast generator with the same sequence on every platform (xoshiro256**, seeded
/// through splitmix64).
class SdkRandom {
  public:
    explicit SdkRandom(std::uint64_t seed = SdkSeed::kDefault) { Seed(seed); }
    void Seed(std::uint64_t seed);

    std::uint64_t Next();
    /// In [0, 1).
    double NextDouble();
    /// True with probability `p` (never below 0, always at 1 or more).
    bool Chance(double p);
    /// In [min, max); `min` when the range is empty.
    double Range(double min, double max);
    /// In [0, count); 0 when count is 0.
    std::uint64_t Index(std::uint64_t count);

  private:
    std::uint64_t s_[4] = {};
};

}  // namespace tug
