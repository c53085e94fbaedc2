#include "engine/paint/font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "engine/paint/utf8.h"

namespace zd::paint {

// The parsed font and its lookup caches. Font's const methods fill the caches through info_, so
// even measuring writes here, and threads sharing a Font have to take turns.
struct Font::Info {
    stbtt_fontinfo font;
    int ascent = 0, descent = 0, gap = 0;
    int fallback = 0;  // the glyph of '?'
    // Glyph of each code point asked for (0: none), advances by glyph (-1:
    // not looked up yet), kerning by pair of glyphs.
    std::unordered_map<char32_t, int> glyphs;
    std::vector<int> advances;
    std::unordered_map<std::uint64_t, int> kerns;
    // Latin-1, most of every text, straight from tables.
    static constexpr int kUnknown = -1;
    std::vector<int> latin_glyphs = std::vector<int>(256, kUnknown);
    // Kerning at [a * 256 + b] in font units. INT16_MIN marks a pair not looked up yet, since 0 is
    // a real answer.
    std::vector<std::int16_t> latin_kerns = std::vector<std::int16_t>(256 * 256, INT16_MIN);
    int glyph_of(char32_t cp) {
        if (cp < 256) {
            int& g = latin_glyphs[cp];
            if (g == kUnknown) g = stbtt_FindGlyphIndex(&font, static_cast<int>(cp));
            return g;
        }
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return it->second;
        // A 0 is stored too, so a missing character is searched for once.
        return glyphs[cp] = stbtt_FindGlyphIndex(&font, static_cast<int>(cp));
    }
};

Font::Font() = default;
Font::~Font() = default;

bool Font::load_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = "cannot read the font " + path;
        return false;
    }
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    if (!load_memory(std::move(data))) {
        error_ = path + ": " + error_;
        return false;
    }
    return true;
}

bool Font::load_memory(std::vector<std::uint8_t> data) {
    // The old Info goes first because its stbtt_fontinfo points into data_. For the same reason
    // data_ must stay untouched while info_ lives. A failed load leaves no font loaded, not the
    // former one.
    info_.reset();
    data_ = std::move(data);
    auto info = std::make_unique<Info>();
    int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info->font, data_.data(), offset)) {
        error_ = "not a TrueType font";
        return false;
    }
    stbtt_GetFontVMetrics(&info->font, &info->ascent, &info->descent, &info->gap);
    info->fallback = stbtt_FindGlyphIndex(&info->font, '?');
    info_ = std::move(info);
    error_.clear();
    return true;
}

float Font::scale(float px) const {
    // stbtt_ScaleForPixelHeight, without reading the table again.
    return px / static_cast<float>(info_->ascent - info_->descent);
}

int Font::glyph(char32_t cp) const {
    int g = info_->glyph_of(cp);
    return g ? g : info_->fallback;
}

char32_t Font::drawable(char32_t cp) const {
    return info_ && info_->glyph_of(cp) ? cp : U'?';
}

int Font::advance_units(int g) const {
    auto& all = info_->advances;
    if (g >= static_cast<int>(all.size())) all.resize(static_cast<std::size_t>(g) + 1, -1);
    int& adv = all[static_cast<std::size_t>(g)];
    if (adv < 0) {
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&info_->font, g, &adv, &lsb);
    }
    return adv;
}

int Font::kern_units(int a, int b) const {
    // The first glyph takes the upper 32 bits, so AV and VA are separate entries.
    std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b);
    auto it = info_->kerns.find(key);
    if (it != info_->kerns.end()) return it->second;
    return info_->kerns[key] = stbtt_GetGlyphKernAdvance(&info_->font, a, b);
}

float Font::ascent(float px) const {
    if (!info_) return px;
    // Rounded up and a pixel more: the tallest capitals with accents keep
    // clear of the line above.
    return std::floor(static_cast<float>(info_->ascent) * scale(px) + 1.0f);
}

float Font::advance(char32_t cp, float px) const {
    if (!info_) return 0;
    return static_cast<float>(advance_units(glyph(cp))) * scale(px);
}

float Font::kerning(char32_t a, char32_t b, float px) const {
    if (!info_) return 0;
    if (a < 256 && b < 256) {
        std::int16_t& k = info_->latin_kerns[a * 256 + b];
        if (k == INT16_MIN) k = static_cast<std::int16_t>(kern_units(glyph(a), glyph(b)));
        return static_cast<float>(k) * scale(px);
    }
    return static_cast<float>(kern_units(glyph(a), glyph(b))) * scale(px);
}

GlyphBitmap Font::rasterise(char32_t cp, float px) const {
    GlyphBitmap out;
    if (!info_) return out;
    float s = scale(px);
    int g = glyph(cp);
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&info_->font, g, s, s, &x0, &y0, &x1, &y1);
    out.w = x1 - x0;
    out.h = y1 - y0;
    out.x0 = x0;
    out.y0 = y0;
    // A space has an empty box and comes back with no alpha at all.
    if (out.w <= 0 || out.h <= 0) {
        out.w = out.h = 0;
        return out;
    }
    out.alpha.assign(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h), 0);
    stbtt_MakeGlyphBitmap(&info_->font, out.alpha.data(), out.w, out.h, out.w, s, s, g);
    return out;
}

float Font::measure(std::string_view text, float px) const {
    float w = 0;
    char32_t prev = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = next_code_point(text, i);
        if (cp == '\n') {
            prev = 0;
            continue;
        }
        if (prev) w += kerning(prev, cp, px);
        w += advance(cp, px);
        prev = cp;
    }
    return w;
}

std::vector<TextLine> Font::break_lines(std::string_view text, float px, float wrap) const {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t eol = text.find('\n', start);
        if (eol == std::string_view::npos) eol = text.size();
        // One paragraph, [start, eol): words are placed while they fit.
        std::size_t p = start;
        // The test comes last so that an empty paragraph still gives its one line.
        do {
            // The line from p: pen after each code point; the last break
            // opportunity (before a space) and the width there.
            float pen = 0;
            char32_t prev = 0;
            std::size_t i = p, brk = std::string_view::npos, last_fit = p;
            float brk_width = 0;
            bool overflow = false;
            while (i < eol) {
                std::size_t at = i;
                char32_t cp = next_code_point(text, i);
                // Only the first space of a run is a break, which keeps the whole run out of
                // brk_width. A space that starts the line is none.
                if (cp == ' ' && prev != ' ' && prev != 0) {
                    brk = at;
                    brk_width = pen;
                }
                float next = pen + (prev ? kerning(prev, cp, px) : 0) + advance(cp, px);
                // A space may hang over the edge, as it is dropped at a break. The 0.01 absorbs
                // rounding when a text's own measured width is passed as wrap. With every
                // character 10 wide, no kerning and wrap 50, "ab cd ef" accepts d at exactly 50,
                // overflows at e with 70 and breaks at byte 5, giving [0, 5) and [6, 8).
                if (wrap > 0 && cp != ' ' && next > wrap + 0.01f) {
                    overflow = true;
                    i = at;
                    break;
                }
                pen = next;
                prev = cp;
                last_fit = i;
            }
            TextLine line;
            line.begin = p;
            if (!overflow)
                line.end = eol;
            else if (brk != std::string_view::npos)
                line.end = brk;
            else if (last_fit > p)
                line.end = last_fit;  // a word longer than the line: the letters that fit
            else {
                line.end = p;  // not even one letter fits: it gets a line of its own
                next_code_point(text, line.end);
            }
            // Spaces at the end of a line take no room.
            while (line.end > line.begin && text[line.end - 1] == ' ') --line.end;
            // At a word break the scan already knows the width; otherwise spaces may have been
            // trimmed or a word cut, so the line is measured again.
            line.width = overflow && brk != std::string_view::npos
                             ? brk_width
                             : measure(text.substr(p, line.end - p), px);
            lines.push_back(line);
            // At least one byte forward, or a line trimmed back to its own start would be found
            // again without end.
            p = overflow && brk != std::string_view::npos ? brk : std::max(line.end, p + 1);
            if (!overflow) p = eol;
            while (p < eol && text[p] == ' ') ++p;
        } while (p < eol);
        if (eol >= text.size()) break;
        start = eol + 1;
        if (start == text.size()) {
            // A text ending in a newline ends with an empty line.
            lines.push_back({start, start, 0});
            break;
        }
    }
    return lines;
}

std::string Font::ellipsize(std::string_view text, float px, float width) const {
    if (measure(text, px) <= width) return std::string(text);
    const std::string_view dots = "\xE2\x80\xA6";
    float room = width - measure(dots, px);
    std::size_t end = 0;
    // Each prefix is measured from its start, so kerning counts, and it ends where a code point
    // ends. When the dots alone are wider than width, room is negative, no letter fits and the
    // dots are returned by themselves.
    for (std::size_t i = 0; i < text.size();) {
        next_code_point(text, i);
        if (measure(text.substr(0, i), px) > room) break;
        end = i;
    }
    while (end > 0 && text[end - 1] == ' ') --end;
    return std::string(text.substr(0, end)) + std::string(dots);
}

std::string find_ui_font() {
    // Opening is the only test here; whether the file parses shows in load_file().
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        std::ifstream in(p, std::ios::binary);
        if (in) return p;
    }
    return {};
}

}  // namespace zd::paint
