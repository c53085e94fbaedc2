/*
 * Turns one seed into a four-word state and steps it once per draw; the float and integer draws
 * share that state, so the order of calls decides what each one gets.
 */
#include "engine/core/random.h"

#include <algorithm>

namespace zd {
namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
}

// xoshiro256**
std::uint64_t Random::next_u64() {
    std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 both reachable.
    return static_cast<float>(next_u64() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float lo, float hi) {
    float v = lo + (hi - lo) * value();
    // Rounding can step an ulp past the upper end: ends are reached, never passed.
    return std::clamp(v, std::min(lo, hi), std::max(lo, hi));
}

int Random::range(int lo, int hi) {
    // Returns before drawing, so an empty range leaves the state unchanged.
    if (hi <= lo) return lo;
    // Widened before subtracting, since hi - lo can overflow an int. For 2 and 5 the span is 3,
    // and remainders 0..2 give 2..4.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<std::int64_t>(next_u64() % span));
}

}  // namespace zd
