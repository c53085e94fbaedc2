#pragma once
// Seeded uniform randomness so that runs repeat exactly. Float ranges include
// both ends; integer ranges exclude the upper end.
#include <cstdint>

namespace zd {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t next_u64();
    float value();                    // 0..1, both ends included
    float range(float lo, float hi);  // lo..hi, both ends included
    int range(int lo, int hi);        // lo..hi-1; lo when hi <= lo

private:
    std::uint64_t s_[4];
};

}  // namespace zd
