#include "engine/paint/text_block.h"

#include <algorithm>

namespace zd::paint {

namespace {

// Where along a span of `length` a piece of `size` starts: 0 start, 1 centre, 2 end.
float place(float start, float length, float size, int where) {
    return where == 0 ? start : where == 1 ? start + (length - size) * 0.5f : start + length - size;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

TextBlock lay_out_text(const Font& font, std::string_view text, float font_size, const Rect& r,
                       int align) {
    TextBlock b;
    b.px = Painter::text_px(font_size);
    b.lines = font.break_lines(text, b.px, r.w > 0 ? r.w : 0);
    const int col = std::clamp(align, 0, 8) % 3, row = std::clamp(align, 0, 8) / 3;
    const float height = b.px * static_cast<float>(b.lines.size());
    float widest = 0;
    for (const TextLine& l : b.lines) widest = std::max(widest, l.width);
    b.box = {place(r.x, r.w, widest, col), place(r.y, r.h, height, row), widest, height};
    float y = b.box.y;
    for (std::size_t i = 0; i < b.lines.size(); ++i) {
        const TextLine& l = b.lines[i];
        b.line_at.push_back({place(r.x, r.w, l.width, col), y});
        y += b.px;
        // A break between words ends at a space or a newline (dropped from
        // both lines); one inside a word does not.
        if (i + 1 < b.lines.size() && l.end < text.size() && !is_space(text[l.end]) &&
            l.end > l.begin && !is_space(text[l.end - 1]))
            b.broken_word = true;
    }
    return b;
}

}  // namespace zd::paint
