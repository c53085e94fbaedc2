#pragma once
// A label's text laid out in its rect as the UI draws it: broken between
// words at the rect's width, each line as tall as the size it is drawn at,
// placed by the label's alignment. The drawing and the bots' look at the UI
// share it, so that what is found cut off is what a child sees cut off.
#include <string_view>
#include <vector>

#include "engine/paint/font.h"
#include "engine/paint/painter.h"

namespace zd::paint {

struct TextBlock {
    float px = 0;  // the size its glyphs are drawn at
    std::vector<TextLine> lines;
    std::vector<vec2> line_at;  // each line's top left
    Rect box;  // what the lines take, where they stand (it may stick out of the rect)
    bool broken_word = false;  // a word wider than the rect was broken between its letters
};

// align: 0 to 8, three columns (left, centre, right) in each of three rows
// (top, middle, bottom). A rect of no width does not wrap.
TextBlock lay_out_text(const Font& font, std::string_view text, float font_size, const Rect& r,
                       int align);

}  // namespace zd::paint
