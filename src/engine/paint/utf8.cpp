/*
 * Decodes one UTF-8 code point per call, moving the cursor past the whole sequence when it is well
 * formed and past one byte otherwise.
 */
#include "engine/paint/utf8.h"

namespace zd::paint {

char32_t next_code_point(std::string_view text, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(at);
    if (b0 < 0x80) {
        ++at;
        return b0;
    }
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    // Checked before any continuation byte is read, so the loop below stays inside text.
    if (extra < 0 || b0 > 0xF4 || at + static_cast<std::size_t>(extra) >= text.size()) {
        ++at;
        return kReplacement;
    }
    // Keeps the lead byte's payload bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t cp = b0 & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(at + static_cast<std::size_t>(i));
        if ((b & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace zd::paint
