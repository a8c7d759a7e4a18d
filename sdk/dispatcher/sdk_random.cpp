/*
 * Produces repeatable random draws from one process-wide seed. A service's name is hashed and
 * mixed with that seed, and the result fills the generator's four state words. The seed is read
 * only when a stream seed is worked out, so changing it leaves running generators alone.
 */
#include "sdk/dispatcher/sdk_random.h"

#include <atomic>

namespace tug {
namespace {
std::atomic<std::uint64_t>& SeedValue() {
    static std::atomic<std::uint64_t> value{SdkSeed::kDefault};
    return value;
}

// Advances `x` in place, so repeated calls on one variable give a series of different values.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// `k` must be from 1 to 63, because shifting by 64 bits is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

std::uint64_t SdkSeed::Get() {
    return SeedValue().load();
}

void SdkSeed::Set(std::uint64_t seed) {
    SeedValue().store(seed);
}

std::uint64_t SdkSeed::For(std::string_view stream) {
    // FNV-1a of the name, mixed with the seed.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (char c : stream) {
        // Without the cast, a signed char above 127 would extend its sign and change the hash
        // between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    std::uint64_t x = Get() ^ h;
    return SplitMix(x);
}

void SdkRandom::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (auto& s : s_) s = SplitMix(x);
}

std::uint64_t SdkRandom::Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

double SdkRandom::NextDouble() {
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

bool SdkRandom::Chance(double p) {
    // Written negated so that NaN counts as no chance. The certain outcomes return without a draw,
    // so they do not advance the sequence.
    if (!(p > 0.0)) return false;
    if (p >= 1.0) return true;
    return NextDouble() < p;
}

double SdkRandom::Range(double min, double max) {
    if (!(max > min)) return min;
    return min + (max - min) * NextDouble();
}

std::uint64_t SdkRandom::Index(std::uint64_t count) {
    return count == 0 ? 0 : Next() % count;
}

}  // namespace tug
