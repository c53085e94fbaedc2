// Measuring and breaking text with the game's font, and UTF-8 reading.
#include <gtest/gtest.h>

#include <string>

#include "engine/paint/font.h"
#include "engine/paint/text_block.h"
#include "engine/paint/utf8.h"

namespace {

using zd::paint::Font;
using zd::paint::TextLine;

const Font& ui_font() {
    static Font font;
    static bool loaded = [] {
        std::string path = zd::paint::find_ui_font();
        return !path.empty() && font.load_file(path);
    }();
    EXPECT_TRUE(loaded) << "the UI font (fonts-dejavu-core) is missing";
    return font;
}

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (zd::paint::next_code_point(s, i) == zd::paint::kReplacement) return false;
    return true;
}

TEST(Utf8, ReadsEachFormAndTurnsBrokenBytesIntoOneReplacementEach) {
    struct Case {
        std::string bytes;
        std::u32string want;
    } cases[] = {
        {"abc", U"abc"},
        {"caf\xC3\xA9", U"caf\u00E9"},
        {"\xE2\x80\xA6!", U"\u2026!"},
        {"\xF0\x9F\x90\x98", U"\U0001F418"},
        {"\x80x", U"\uFFFDx"},                    // a continuation byte alone
        {"\xC3", U"\uFFFD"},                      // cut off at the end
        {"\xC3x", U"\uFFFDx"},                    // cut off before a plain letter
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // an overlong slash
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xF5\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        std::u32string got;
        for (std::size_t i = 0; i < c.bytes.size();) got += zd::paint::next_code_point(c.bytes, i);
        EXPECT_EQ(got, c.want) << c.bytes;
    }
}

TEST(FontMetrics, KerningAccentsAndMissingGlyphs) {
    const Font& f = ui_font();
    const float px = 32;
    // "AV" sits closer than its letters apart in any kerned face.
    EXPECT_LT(f.kerning(U'A', U'V', px), 0);
    EXPECT_NEAR(f.measure("AV", px),
                f.advance(U'A', px) + f.advance(U'V', px) + f.kerning(U'A', U'V', px), 1e-3);
    EXPECT_LT(f.measure("AV", px), f.advance(U'A', px) + f.advance(U'V', px));
    // Accented letters have glyphs of their own; what the face lacks shows as '?'.
    for (char32_t cp : {U'\u00E9', U'\u00FC', U'\u00C5', U'\u2019', U'\u2026'})
        EXPECT_EQ(f.drawable(cp), cp) << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(f.drawable(U'\U0001F418'), U'?');
    // Sizes scale widths.
    EXPECT_NEAR(f.measure("Zoo Day", 48) / f.measure("Zoo Day", 24), 2.0, 0.02);
    EXPECT_EQ(f.measure("", px), 0);
    // The baseline lies inside the line.
    EXPECT_GT(f.ascent(px), px * 0.6f);
    EXPECT_LT(f.ascent(px), px);
}

// What every break must keep: the lines are the text in order, with only
// spaces and newlines dropped between them, none wider than the wrap unless
// it is a single letter, each width its own measure, and no line cut
// inside a UTF-8 sequence.
void expect_sound_breaks(const Font& f, const std::string& text, float px, float wrap,
                         const std::vector<TextLine>& lines) {
    std::size_t at = 0;
    for (const TextLine& l : lines) {
        ASSERT_LE(l.begin, l.end);
        ASSERT_LE(at, l.begin);
        for (std::size_t i = at; i < l.begin; ++i)
            EXPECT_TRUE(text[i] == ' ' || text[i] == '\n') << "lost '" << text[i] << "'";
        std::string_view s(text.data() + l.begin, l.end - l.begin);
        EXPECT_TRUE(valid_utf8(s)) << s;
        EXPECT_NEAR(l.width, f.measure(s, px), 1e-3) << s;
        std::size_t one = 0;
        if (!s.empty()) zd::paint::next_code_point(s, one);
        if (wrap > 0 && one != s.size()) {
            EXPECT_LE(l.width, wrap + 0.01f) << s;
        }
        if (!s.empty()) {
            EXPECT_NE(s.front(), ' ') << s;
            EXPECT_NE(s.back(), ' ') << s;
        }
        at = l.end;
    }
    for (std::size_t i = at; i < text.size(); ++i)
        EXPECT_TRUE(text[i] == ' ' || text[i] == '\n') << "lost the end of " << text;
}

TEST(TextBreaking, ATableOfTexts) {
    const Font& f = ui_font();
    const float normal = 34, xl = 51;  // the subtitle line, normal and extra large
    const float w_word = f.measure("Breakfast", normal);
    struct Case {
        std::string text;
        float px, wrap;
        std::vector<std::string> want;  // empty: only the general rules
        std::size_t min_lines = 0;
    } cases[] = {
        {"", normal, 0, {""}},
        {"", normal, 300, {""}},
        {"Zoo Day", normal, 0, {"Zoo Day"}},
        {"Zoo Day", normal, 1000, {"Zoo Day"}},
        // A break between words drops the space.
        {"Breakfast time", normal, w_word + 5, {"Breakfast", "time"}},
        // Several spaces at a break all go; inside a line they stay.
        {"Breakfast    time", normal, w_word + 5, {"Breakfast", "time"}},
        {"a  b", normal, 0, {"a  b"}},
        // Newlines always break, and empty lines stay lines.
        {"one\n\ntwo", normal, 0, {"one", "", "two"}},
        {"end\n", normal, 0, {"end", ""}},
        {"\n", normal, 500, {"", ""}},
        // A word longer than the line breaks between its letters.
        {"Supercalifragilisticexpialidocious", normal, 200, {}, 3},
        {"I Supercalifragilisticexpialidocious", normal, 200, {}, 4},
        // Narrower than one letter: a letter a line, never nothing.
        {"Wow", normal, 3, {"W", "o", "w"}},
        // Accents are letters of their words, never cut in half.
        {"Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65 \xC3\xA0 la fran\xC3\xA7\x61ise",
         normal,
         f.measure("Caf\xC3\xA9 cr\xC3\xA8me", normal) + 1,
         {"Caf\xC3\xA9 cr\xC3\xA8me", "br\xC3\xBBl\xC3\xA9\x65 \xC3\xA0 la",
          "fran\xC3\xA7\x61ise"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         normal,
         f.measure("\xC3\xA9\xC3\xA9", normal) + 1,
         {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
        // A subtitle line in its bar at the normal and the extra-large size.
        {"Come and see me when you are ready. I'll be in the living room.", normal, 932, {}, 2},
        {"Come and see me when you are ready. I'll be in the living room.", xl, 932, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.px) + " in " +
                     std::to_string(c.wrap));
        std::vector<TextLine> lines = f.break_lines(c.text, c.px, c.wrap);
        expect_sound_breaks(f, c.text, c.px, c.wrap, lines);
        if (!c.want.empty()) {
            std::vector<std::string> got;
            for (const TextLine& l : lines) got.push_back(c.text.substr(l.begin, l.end - l.begin));
            EXPECT_EQ(got, c.want);
        }
        EXPECT_GE(lines.size(), c.min_lines);
    }
}

TEST(TextBreaking, EachLineTakesAsMuchAsFits) {
    // Greedy: the next line's first word would not have fitted on the line before.
    const Font& f = ui_font();
    const std::string text =
        "The elephant is very big and very kind, and it likes to eat apples and bananas "
        "every morning with its friends at the zoo.";
    for (float wrap : {150.0f, 260.0f, 420.0f, 700.0f}) {
        auto lines = f.break_lines(text, 28, wrap);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            std::size_t next_word_end = text.find(' ', lines[i + 1].begin);
            if (next_word_end == std::string::npos) next_word_end = text.size();
            std::string longer = text.substr(lines[i].begin, next_word_end - lines[i].begin);
            EXPECT_GT(f.measure(longer, 28), wrap) << longer;
        }
    }
}

TEST(TextBreaking, EllipsisCutsToTheWidth) {
    const Font& f = ui_font();
    const std::string title = "Chapter three: the zoo train";
    EXPECT_EQ(f.ellipsize(title, 24, 1000), title);
    for (float width : {60.0f, 150.0f, 250.0f}) {
        std::string cut = f.ellipsize(title, 24, width);
        EXPECT_LE(f.measure(cut, 24), width) << cut;
        EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6") << cut;
        EXPECT_TRUE(valid_utf8(cut)) << cut;
        EXPECT_EQ(title.rfind(cut.substr(0, cut.size() - 3), 0), 0u) << cut;
    }
}

// A label in its rect as the UI lays it out: lines and the box they take,
// placed by the alignment, and whether a word had to be broken.
TEST(TextBlock, LinesBoxAndBrokenWordsByAlignment) {
    const Font& f = ui_font();
    using zd::paint::lay_out_text;
    using zd::paint::Rect;
    const Rect r{100, 50, 250, 80};
    const float one = f.measure("Play again", zd::paint::Painter::text_px(46));
    struct Case {
        const char* text;
        float size;
        Rect rect;
        int align;
        std::size_t lines;
        bool broken;
        float x, y;  // the box's top left
    } cases[] = {
        // Wide enough in one line at 46 px (an average-glyph guess had it on two).
        {"Play again", 46, r, 4, 1, false, 100 + (250 - one) * 0.5f, 50 + (80 - 46) * 0.5f},
        {"Play again", 46, r, 0, 1, false, 100, 50},
        {"Play again", 46, r, 8, 1, false, 350 - one, 130 - 46},
        // Too narrow: broken between the words, taller than its rect, centred on it.
        {"Play again", 46, {100, 50, 180, 80}, 4, 2, false, -1, 50 + (80 - 92) * 0.5f},
        // A word alone wider than the rect is broken between its letters.
        {"Crocodiles", 46, {100, 50, 120, 80}, 0, 3, true, 100, 50},
        {"One\nTwo", 30, r, 1, 2, false, -1, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " align " + std::to_string(c.align));
        const zd::paint::TextBlock b = lay_out_text(f, c.text, c.size, c.rect, c.align);
        EXPECT_EQ(b.lines.size(), c.lines);
        EXPECT_EQ(b.line_at.size(), c.lines);
        EXPECT_EQ(b.broken_word, c.broken);
        EXPECT_FLOAT_EQ(b.box.h, b.px * static_cast<float>(c.lines));
        if (c.x >= 0) {
            EXPECT_NEAR(b.box.x, c.x, 0.01f);
        }
        EXPECT_NEAR(b.box.y, c.y, 0.01f);
        for (std::size_t i = 0; i < b.lines.size(); ++i) {
            EXPECT_LE(b.lines[i].width, b.box.w + 0.01f);
            EXPECT_NEAR(b.line_at[i].y, b.box.y + b.px * static_cast<float>(i), 0.01f);
        }
    }
}

}  // namespace
