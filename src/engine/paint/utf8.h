#pragma once
// UTF-8 in, code points out. A byte that does not start a well-formed
// sequence (a stray continuation byte, an overlong form, a cut-off sequence)
// reads as U+FFFD and one byte, so broken text still shows and never hangs.
#include <cstddef>
#include <string_view>

namespace zd::paint {

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point at text[at], and at moved past it. at < text.size().
char32_t next_code_point(std::string_view text, std::size_t& at);

}  // namespace zd::paint
