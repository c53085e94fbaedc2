// Seeded randomness: runs repeat, float ranges include both ends, integer
// ranges leave out the upper one.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/world.h"

namespace zd {
namespace {

TEST(Random, SameSeedSameRunOtherSeedOtherRun) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float x = a.range(-5.0f, 5.0f);
        EXPECT_EQ(x, b.range(-5.0f, 5.0f));
        EXPECT_EQ(a.range(0, 100), b.range(0, 100));
        if (x != c.range(-5.0f, 5.0f)) differs = true;
        c.range(0, 100);
    }
    EXPECT_TRUE(differs);

    a.reseed(7);
    b.reseed(7);
    EXPECT_EQ(a.next_u64(), b.next_u64());
    World w1, w2;
    w1.random().reseed(9);
    w2.random().reseed(9);
    EXPECT_EQ(w1.random().value(), w2.random().value());
}

TEST(Random, FloatRangeReachesBothEnds) {
    Random r(1);
    constexpr int kSamples = 200000;
    float lo = 1, hi = 0;
    int near_lo = 0, near_hi = 0;
    for (int i = 0; i < kSamples; ++i) {
        float v = r.range(2.0f, 3.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 3.0f);
        float u = v - 2.0f;
        lo = std::min(lo, u);
        hi = std::max(hi, u);
        if (u < 0.001f) ++near_lo;
        if (u > 0.999f) ++near_hi;
    }
    // Uniform: about 200 samples in each thousandth at the ends.
    EXPECT_GT(near_lo, 120);
    EXPECT_GT(near_hi, 120);
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
    EXPECT_EQ(r.range(4.0f, 4.0f), 4.0f);
    float rev = r.range(3.0f, 1.0f);  // reversed ends: still between them
    EXPECT_TRUE(rev >= 1.0f && rev <= 3.0f);
}

TEST(Random, FloatRangeNeverPassesItsEnds) {
    // Seed 1 draws exactly 1.0 as its 395,952nd value; with these ends the
    // plain lo + (hi - lo) * 1 rounds one ulp above hi.
    const float lo = -82.9911575f, hi = 65.9206696f;
    Random r(1);
    for (int i = 0; i < 395951; ++i) r.next_u64();
    EXPECT_EQ(r.range(lo, hi), hi);
}

TEST(Random, IntegerRangeExcludesTheUpperEnd) {
    Random r(5);
    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        int v = r.range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.range(0, 1), 0);
    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(4, 2), 4);
}

}  // namespace
}  // namespace zd
