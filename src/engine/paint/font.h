#pragma once
// A TrueType font through stb_truetype: metrics and kerning at any pixel
// size, glyph bitmaps for the atlas, and the measuring and line breaking the
// UI's layout needs. Sizes are the height from the highest ascender to the
// lowest descender, in pixels, which is also the height of a line.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zd::paint {

struct GlyphBitmap {
    int w = 0, h = 0;
    int x0 = 0, y0 = 0;               // of its top-left texel from the pen on the baseline
    std::vector<std::uint8_t> alpha;  // w * h coverage
};

// One line of broken text: bytes [begin, end) of the text and its width.
struct TextLine {
    std::size_t begin = 0, end = 0;
    float width = 0;
};

class Font {
  public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // False (with error()) when the file cannot be read or is no TrueType font.
    bool load_file(const std::string& path);
    bool load_memory(std::vector<std::uint8_t> data);
    bool loaded() const { return info_ != nullptr; }
    const std::string& error() const { return error_; }

    // The distance from the top of a line to its baseline, whole pixels.
    float ascent(float px) const;
    // How far the pen moves for cp, and the kerning between a and b that follows.
    float advance(char32_t cp, float px) const;
    float kerning(char32_t a, char32_t b, float px) const;
    // A code point the font has no glyph for is drawn as this one instead.
    char32_t drawable(char32_t cp) const;
    GlyphBitmap rasterise(char32_t cp, float px) const;

    // Width of text as one line (newlines count as nothing).
    float measure(std::string_view text, float px) const;
    // The text broken at newlines and, with wrap > 0, between words so that
    // no line is wider than wrap; a word wider than wrap alone is broken
    // between its letters (a letter at least a line). Spaces at a break are
    // dropped. An empty text is one empty line.
    std::vector<TextLine> break_lines(std::string_view text, float px, float wrap) const;
    // text cut to fit width with "…" at the end; text itself when it fits.
    std::string ellipsize(std::string_view text, float px, float width) const;

  private:
    float scale(float px) const;
    int glyph(char32_t cp) const;

    // Font units, looked up once: layout measures the same letters every frame.
    int advance_units(int glyph) const;
    int kern_units(int a, int b) const;

    std::vector<std::uint8_t> data_;
    struct Info;
    std::unique_ptr<Info> info_;
    std::string error_;
};

// The UI's typeface on this machine (the bold face first), or empty.
std::string find_ui_font();

}  // namespace zd::paint
