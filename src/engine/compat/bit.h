#pragma once
// std::bit_cast, which libc++ 13 (the browser build's) lacks; its clang has the
// builtin the library's own version is made of.
#include <bit>
#include <type_traits>

namespace zd {
#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif
}  // namespace zd
