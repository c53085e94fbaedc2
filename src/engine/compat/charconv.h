#pragma once
// std::from_chars for float and double. libc++ 13 (the browser build's) has
// only the integer overloads; there the float ones are fast_float's (the
// library libstdc++ uses too), held to libstdc++'s answers: a finite text that
// rounds to infinity, or a text with a nonzero digit that rounds to zero, is
// result_out_of_range and leaves the value alone. Integers are std's anywhere.
#include <charconv>

#if !defined(_LIBCPP_VERSION) || _LIBCPP_VERSION >= 170000
namespace zd {
using std::from_chars;
}  // namespace zd
#else
#include <fast_float/fast_float.h>

#include <cmath>
#include <system_error>

namespace zd {
using std::from_chars;

namespace detail {
template <class T>
std::from_chars_result float_from_chars(const char* first, const char* last, T& value) {
    T got{};
    const auto r = fast_float::from_chars(first, last, got);
    if (r.ec != std::errc()) return {r.ptr, r.ec};
    if (std::isinf(got) || got == 0) {
        const char* p = first + (first != r.ptr && *first == '-');
        const bool spelled_inf = p != r.ptr && (*p == 'i' || *p == 'I');
        bool nonzero_digit = false;
        for (; p != r.ptr && *p != 'e' && *p != 'E'; ++p) nonzero_digit |= *p >= '1' && *p <= '9';
        if (std::isinf(got) ? !spelled_inf : nonzero_digit)
            return {r.ptr, std::errc::result_out_of_range};
    }
    value = got;
    return {r.ptr, std::errc()};
}
}  // namespace detail

inline std::from_chars_result from_chars(const char* first, const char* last, double& value) {
    return detail::float_from_chars(first, last, value);
}
inline std::from_chars_result from_chars(const char* first, const char* last, float& value) {
    return detail::float_from_chars(first, last, value);
}
}  // namespace zd
#endif
