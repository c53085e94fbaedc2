#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/compat/bit.h"
#include "engine/compat/charconv.h"

namespace zd {
namespace {

// The browser build reads numbers through its own from_chars (libc++ 13 has
// none for floating point). Content and saved settings must read the same
// there as in the desktop build, so every answer below is libstdc++'s,
// out-of-range rules included: the value is left alone then.
constexpr double kUntouched = -7;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto kOk = std::errc();
constexpr auto kRange = std::errc::result_out_of_range;
constexpr auto kInvalid = std::errc::invalid_argument;

struct Case {
    const char* text;
    std::errc ec;
    int used;  // characters read
    double value;
};

template <class T>
void check(const Case& c) {
    SCOPED_TRACE(c.text);
    T v = static_cast<T>(kUntouched);
    const char* end = c.text + std::strlen(c.text);
    const auto r = zd::from_chars(c.text, end, v);
    EXPECT_EQ(r.ec, c.ec);
    EXPECT_EQ(r.ptr - c.text, c.used);
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(v));
    } else {
        // To the bit: the sign of a zero counts too.
        EXPECT_EQ(zd::bit_cast<std::uint64_t>(static_cast<double>(v)),
                  zd::bit_cast<std::uint64_t>(static_cast<double>(static_cast<T>(c.value))))
            << v;
    }
}

TEST(FromChars, DoublesReadAsLibstdcxxReadsThem) {
    const Case cases[] = {
        {"0.1", kOk, 3, 0.1},
        {"-0", kOk, 2, -0.0},
        {"0e-999", kOk, 6, 0.0},
        {"1e-50", kOk, 5, 1e-50},
        {"1e39", kOk, 4, 1e39},
        {"4.9e-324", kOk, 8, 4.9e-324},                       // the smallest subnormal
        {"2.4703282292062328e-324", kOk, 23, 4.9e-324},       // just over half of it rounds up
        {"2.4703282292062327e-324", kRange, 23, kUntouched},  // just under rounds to zero
        {"1e-400", kRange, 6, kUntouched},
        {"1e400", kRange, 5, kUntouched},
        {"-1e400", kRange, 6, kUntouched},
        {"1.7976931348623157e308", kOk, 22, 1.7976931348623157e308},
        {"9007199254740993", kOk, 16, 9007199254740992.0},  // ties to even
        {"inf", kOk, 3, kInf},
        {"-infinity", kOk, 9, -kInf},
        {"nan", kOk, 3, kNaN},
        {"1.5e", kOk, 3, 1.5},  // an exponent without digits is not read
        {".5", kOk, 2, 0.5},
        {"5.", kOk, 2, 5.0},
        {"0x10", kOk, 1, 0.0},
        {"+1", kInvalid, 0, kUntouched},
        {"  1", kInvalid, 0, kUntouched},
        {"", kInvalid, 0, kUntouched},
    };
    for (const Case& c : cases) check<double>(c);
}

TEST(FromChars, FloatsReadAsLibstdcxxReadsThem) {
    const Case cases[] = {
        {"0.1", kOk, 3, 0.1f},
        {"1e-40", kOk, 5, 1e-40f},  // subnormal
        {"1e-45", kOk, 5, 1e-45f},
        {"1e-50", kRange, 5, kUntouched},
        {"-1e-50", kRange, 6, kUntouched},
        {"1e39", kRange, 4, kUntouched},
        {"3.4028235e38", kOk, 12, 3.4028235e38f},
        {"3.4028236e38", kRange, 12, kUntouched},  // past the halfway point to infinity
        {"0.000", kOk, 5, 0.0f},
        {"-inf", kOk, 4, -kInf},
        {"2.5", kOk, 3, 2.5f},
        {"16777217", kOk, 8, 16777216.0f},
    };
    for (const Case& c : cases) check<float>(c);
}

// Shapes are shared by the bits of their sizes.
TEST(BitCast, KeepsEveryBit) {
    EXPECT_EQ(zd::bit_cast<std::uint32_t>(1.0f), 0x3f800000u);
    EXPECT_EQ(zd::bit_cast<std::uint32_t>(-0.0f), 0x80000000u);
    static_assert(zd::bit_cast<std::uint64_t>(2.0) == 0x4000000000000000ull);
    EXPECT_EQ(zd::bit_cast<float>(0x7f800000u), std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace zd
